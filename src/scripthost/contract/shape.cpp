#include "scripthost/contract/shape.h"

#include "engine/reflect.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace garrison {

char CarrierLetter(Carrier carrier) {
    switch (carrier) {
    case Carrier::Word:
        return 'W';
    case Carrier::Ref:
        return 'R';
    case Carrier::Obj:
        return 'O';
    }
    return '?';
}

std::string ShapeName(const Shape& shape) {
    if (shape.boxed) return "Boxed";
    std::string name(1, shape.result ? CarrierLetter(*shape.result) : 'V');
    if (!shape.args.empty()) {
        name += '_';
        for (Carrier c : shape.args)
            name += CarrierLetter(c);
    }
    return name;
}

std::string InternalCallName(const Shape& shape) {
    std::string name = std::string(kNativeClass) + "::";
    if (shape.boxed) return name + "CallBoxed";
    return name + (shape.hasSelf ? "Call_" : "Static_") + ShapeName(shape);
}

std::span<const Shape> AllDirectShapes() {
    static const std::vector<Shape> shapes = [] {
        constexpr Carrier kCarriers[] = {Carrier::Word, Carrier::Ref, Carrier::Obj};
        std::vector<std::vector<Carrier>> lists{{}};
        for (Carrier a : kCarriers)
            lists.push_back({a});
        for (Carrier a : kCarriers)
            for (Carrier b : kCarriers)
                lists.push_back({a, b});
        const std::optional<Carrier> results[] = {std::nullopt, Carrier::Word, Carrier::Ref, Carrier::Obj};
        std::vector<Shape> all;
        for (bool self : {true, false})
            for (const auto& result : results)
                for (const auto& args : lists)
                    all.push_back(Shape{result, args, self, false});
        return all;
    }();
    return shapes;
}

namespace {

// The alignment a plain field has in a sequential managed struct (its own size for scalars, the largest of its
// fields for a nested struct).
size_t PlainAlignment(const TypeInfo& type);

bool IsPlainScalar(const TypeInfo& type) {
    return type.kind == Kind::Bool || type.kind == Kind::Enum || IsNumberKind(type.kind);
}

size_t PlainAlignment(const TypeInfo& type) {
    if (type.kind != Kind::Struct) return type.size == 0 ? 1 : type.size;
    size_t align = 1;
    for (const TypeInfo* t = &type; t != nullptr; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (!f.isStatic && f.offset >= 0) align = std::max(align, PlainAlignment(*f.type));
    return align;
}

} // namespace

bool IsByteArray(const TypeInfo& type) {
    return &type == &TypeOf<std::vector<uint8_t>>();
}

bool IsBlittable(const TypeInfo& type) {
    if (type.kind != Kind::Struct || type.base != nullptr) return false;
    // The managed struct lays the reflected data members out in order, each at its natural alignment; the
    // native value must have exactly that layout and nothing else in it.
    size_t at = 0;
    size_t align = 1;
    bool any = false;
    for (const FieldInfo& f : type.fields) {
        // Statics and computed properties are not in the bytes. A data member without an offset is missed
        // here, and the size check below then refuses the type.
        if (f.isStatic || f.offset < 0) continue;
        if (!IsPlainScalar(*f.type) && !IsBlittable(*f.type)) return false;
        size_t a = PlainAlignment(*f.type);
        at = (at + a - 1) / a * a;
        if (static_cast<size_t>(f.offset) != at) return false;
        at += f.type->size;
        align = std::max(align, a);
        any = true;
    }
    at = (at + align - 1) / align * align;
    return any && at == type.size;
}

std::optional<Carrier> CarrierOf(const TypeInfo& type) {
    switch (type.kind) {
    case Kind::Void:
        return std::nullopt;
    case Kind::Bool:
    case Kind::Int8:
    case Kind::UInt8:
    case Kind::Int16:
    case Kind::UInt16:
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Int64:
    case Kind::UInt64:
    case Kind::Enum:
        return Carrier::Word;
    case Kind::Float:
    case Kind::Double:
        return Carrier::Ref;
    case Kind::Struct:
        return IsBlittable(type) ? Carrier::Ref : Carrier::Obj;
    default:
        return Carrier::Obj;
    }
}

} // namespace garrison
