/*
 * Turns a contract model into one string of C# source. The constructor of the writer class sorts
 * types and slots into maps, and its write step then walks the namespaces, emits each type with
 * its nested types, and ends with the interop declarations. Every member body goes through one
 * routine, which emits either a typed call on the native class or a call that passes an object
 * array. The argument order chosen for typed calls must agree with the extern declarations written
 * at the end, because the two are built separately from the same slots.
 */
#include "scripthost/contract/csharp_writer.h"

#include "engine/reflect.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/contract/csharp_names.h"

#include <fmt/format.h>

#include <map>
#include <set>

namespace garrison {

namespace {

constexpr const char* kNative = "global::Garrison.Interop.Native";
constexpr const char* kBare = "global::Garrison.Interop.Bare.Value";

// Drops the reason TypeText gives on failure, so a type that cannot appear in the contract would
// come out here as empty text. Callers count on the model holding only types that can be spelled.
std::string Text(const TypeInfo& type) {
    return CSharpNames::TypeText(type);
}

// A C# expression that turns parameter `name` into what its carrier takes.
std::string ArgumentExpression(const TypeInfo& type, const std::string& name) {
    // The carrier is dereferenced unchecked, so callers must first know that the type has one;
    // DirectCall tests this for each parameter.
    switch (*CarrierOf(type)) {
    case Carrier::Word:
        // C# has no cast from bool to long, hence the conditional. The unchecked cast keeps the
        // bits of values outside long's range: the ulong 18446744073709551615 travels as -1, and
        // FromWord's cast restores it.
        return type.kind == Kind::Bool ? "(" + name + " ? 1L : 0L)" : "unchecked((long)" + name + ")";
    case Carrier::Ref:
        return "ref " + name;
    case Carrier::Obj:
        return name;
    }
    return name;
}

// A C# expression that turns a Word result back into `type`, spelled `text`.
std::string FromWord(const TypeInfo& type, const std::string& text, const std::string& expression) {
    // Mirrors ArgumentExpression: a bool is again the exception, and any nonzero word reads as
    // true.
    if (type.kind == Kind::Bool) return "(" + expression + " != 0)";
    return "unchecked((" + text + ")" + expression + ")";
}

// One C# parameter. The text overrides the type's own spelling where a family's class must say "T"
// instead of the argument of its first instantiation.
struct Param {
    const TypeInfo* type;
    std::string name;
    bool byRef = false;
    bool out = false;
    std::string text; // the spelling inside a generic family's class; empty: the type's own
    std::string Spelled() const { return text.empty() ? Text(*type) : text; }
};

// What one member body needs: the slot, its parameters in C# order, its result, and how the receiver goes.
struct Call {
    // Members are initialized in declaration order, so the defaults below may read slot and
    // result. Moving either of them below its users would make those defaults read a member that
    // is not yet set.
    const MemberSlot& slot;
    std::vector<Param> params;
    const TypeInfo* result = nullptr;
    const TypeInfo* structReceiver = nullptr;             // a value type's instance member
    std::string slotExpression = std::to_string(slot.id); // a family member: its entry in the slot table
    // A family member's spellings list the parameters first and the result last, which is why the
    // result takes the last entry and ParamsOf takes the entries by parameter index.
    std::string resultText = result == nullptr           ? std::string()
                             : slot.genericTypes.empty() ? Text(*result)
                                                         : slot.genericTypes.back();
};

// Builds the call expression in the order slot, object receiver, struct receiver, parameters, out
// result. WriteInterop declares its externs in this same order, so a change here needs the same
// change there. For slot 12 on a class with one bool parameter, the arguments are "12, this, (p0 ?
// 1L : 0L)".
std::string DirectCall(const Call& call, const std::string& resultOut) {
    const Shape& shape = call.slot.shape;
    std::string text =
        fmt::format("{}.{}{}({}", kNative, shape.hasSelf ? "Call_" : "Static_", ShapeName(shape), call.slotExpression);
    if (shape.hasSelf) text += ", this";
    // A struct receiver is the first entry of the shape's arguments, so that entry's carrier
    // decides whether it needs "ref". With "ref this" the native side works on the caller's value
    // and can change it in place.
    if (call.structReceiver != nullptr) text += shape.args.front() == Carrier::Ref ? ", ref this" : ", this";
    for (const Param& p : call.params)
        if (CarrierOf(*p.type)) text += ", " + ArgumentExpression(*p.type, p.name);
    if (!resultOut.empty()) text += ", out " + resultOut;
    return text + ")";
}

// The statements of a body.
std::string Body(const Call& call, const std::string& indent) {
    const Shape& shape = call.slot.shape;
    std::string out;
    // The boxed path serves any signature by packing the arguments into an object array and
    // reading changed values back out of it afterwards.
    if (shape.boxed) {
        std::string elements;
        if (call.structReceiver != nullptr) elements += "this";
        // An out parameter is passed as null because C# forbids reading it before it is assigned.
        for (const Param& p : call.params)
            elements += std::string(elements.empty() ? "" : ", ") + (p.out ? "null" : p.name);
        out += indent + (elements.empty() ? std::string("object[] args = new object[0];\n")
                                          : "object[] args = new object[] { " + elements + " };\n");
        // A struct receiver already travels as the first array element, so the self argument is
        // null for it, just as for a static member.
        const std::string self = shape.hasSelf && call.structReceiver == nullptr ? "this" : "null";
        out += indent + fmt::format("{}{}.CallBoxed({}, {}, args);\n", call.result ? "object result = " : "", kNative,
                                    call.slotExpression, self);
        // Boxing copies values, so the callee's changes land in the array and must be copied back.
        // A struct receiver shifts the parameters by one: with the array { this, p0, p1 }, a
        // by-reference p1 has index 1 and is read from args[2].
        const size_t first = call.structReceiver != nullptr ? 1 : 0;
        if (call.structReceiver != nullptr) out += indent + "this = (" + Text(*call.structReceiver) + ")args[0];\n";
        for (size_t i = 0; i < call.params.size(); ++i)
            if (call.params[i].byRef)
                out += indent + call.params[i].name + " = (" + call.params[i].Spelled() + ")args[" +
                       std::to_string(i + first) + "];\n";
        if (call.result != nullptr) out += indent + "return (" + call.resultText + ")result;\n";
        return out;
    }
    if (call.result == nullptr) return indent + DirectCall(call, "") + ";\n";
    // A direct call with a result needs a result carrier in its shape, as it is dereferenced here.
    // Word and Obj results come back as the call's return value and are cast, while a Ref result
    // is filled through an out argument and so needs a local first.
    switch (*shape.result) {
    case Carrier::Word:
        return indent + "return " + FromWord(*call.result, call.resultText, DirectCall(call, "")) + ";\n";
    case Carrier::Obj:
        return indent + "return (" + call.resultText + ")" + DirectCall(call, "") + ";\n";
    case Carrier::Ref:
        return indent + call.resultText + " result;\n" + indent + DirectCall(call, "result") + ";\n" + indent +
               "return result;\n";
    }
    return out;
}

std::string ParamList(const std::vector<Param>& params) {
    std::string text;
    for (const Param& p : params)
        text += std::string(text.empty() ? "" : ", ") +
                (p.out     ? "out "
                 : p.byRef ? "ref "
                           : "") +
                p.Spelled() + " " + p.name;
    return text;
}

// The parameters of a method; `slot` gives their spelling when it is a generic family's member.
std::vector<Param> ParamsOf(const MethodInfo& m, const MemberSlot* slot = nullptr) {
    // Parameters are named by position (p0, p1), so no native name can clash with a C# keyword.
    // WriteIndexer relies on this naming when it declares its index as p0.
    std::vector<Param> params;
    for (size_t i = 0; i < m.params.size(); ++i)
        params.push_back({m.params[i].type, "p" + std::to_string(i), m.params[i].byRef, m.params[i].out,
                          slot && i < slot->genericTypes.size() ? slot->genericTypes[i] : std::string()});
    return params;
}

// Makes a key for comparing methods, not C# text. The comma after every parameter is part of the
// key, so the fixed entries in InheritedOf must have it too, as in "Equals(object,)".
std::string Signature(const std::string& name, const std::vector<Param>& params) {
    std::string text = name + "(";
    for (const Param& p : params)
        text += (p.byRef ? "ref " : "") + p.Spelled() + ",";
    return text + ")";
}

// The names a type's members would hide: those of its contract bases and of System.Object.
struct Inherited {
    std::set<std::string> properties;
    std::set<std::string> methodNames;
    std::set<std::string> signatures;
    // The hand-written methods of the bases, by name and parameter type names (their C# is not generated
    // here, so they are compared the way the model names every slot's parameters).
    std::set<std::string> handWritten;
};

// Uses the model's runtime type names instead of C# spellings, giving keys such as
// "Move(System.Int32,)". These keys must not be mixed with those from Signature, which would spell
// the same parameter "int".
std::string HandWrittenSignature(const MemberSlot& slot) {
    std::string text = slot.name + "(";
    for (const std::string& type : slot.parameterTypeNames)
        text += type + ",";
    return text + ")";
}

// Holds the state of a single run. The maps are filled once by the constructor and later read with
// operator[], which adds an empty list for a type without entries; that is why the methods using
// them are not const.
class Writer {
public:
    explicit Writer(const ContractModel& model) : model_(model) {
        for (const ContractType& ct : model.Types()) {
            if (ct.genericArgument != nullptr) {
                // All instantiations of a family collect under one key, but only the first is
                // queued in its namespace. That first one stands for the whole family when the
                // generic class is written, and its members fix the order of the slot table.
                auto& family = families_[ct.nameSpace + "." + ct.genericBase];
                if (family.empty()) byNamespace_[ct.nameSpace].push_back(&ct); // written once, for all
                family.push_back(&ct);
            } else if (ct.outer != nullptr) {
                nested_[ct.outer].push_back(&ct);
            } else {
                byNamespace_[ct.nameSpace].push_back(&ct);
            }
        }
        for (const MemberSlot& slot : model.Slots())
            slotsOf_[slot.owner].push_back(&slot);
    }

    // Call it once per writer, as the text is moved out at the end. The assembly attributes come
    // first because C# accepts them only ahead of every namespace and type declaration.
    std::string Write() {
        const auto stamp = model_.VersionStamp();
        out_ += "// The generated half of the contract between the client and the game assembly: one C# type a\n"
                "// reflected native type, each member one internal call. Written by garrison-tool contract.\n";
        out_ += fmt::format("[assembly: global::System.Reflection.AssemblyVersion(\"{}\")]\n",
                            ContractModel::StampText(stamp));
        out_ += fmt::format("[assembly: global::Garrison.Interop.ContractStamp(\"{:016x}\")]\n\n", model_.Hash());
        // The map is sorted by name, so the order of namespaces does not depend on the order of
        // the model. The global namespace has an empty name, comes first and gets no braces.
        for (const auto& [space, types] : byNamespace_) {
            std::string indent;
            if (!space.empty()) {
                out_ += "namespace " + space + " {\n";
                indent = "    ";
            }
            for (const ContractType* ct : types)
                WriteType(*ct, indent);
            if (!space.empty()) out_ += "}\n";
            out_ += "\n";
        }
        WriteInterop();
        return std::move(out_);
    }

private:
    // Gathers names from the whole chain of bases, leaving out the type's own members. Properties
    // and methods are kept apart because C# hides them by different rules: a property hides by
    // name alone, a method hides other methods by signature.
    Inherited InheritedOf(const ContractType& ct) {
        Inherited in;
        in.methodNames = {"ToString", "GetHashCode", "GetType", "Equals"};
        in.signatures = {"ToString()", "GetHashCode()", "GetType()", "Equals(object,)"};
        for (const TypeInfo* b = ct.base; b != nullptr; b = b->base) {
            for (const MemberSlot* s : slotsOf_[b]) {
                if (s->field != nullptr) in.properties.insert(s->name);
                if (s->method != nullptr && s->what == MemberSlot::What::Method) {
                    in.methodNames.insert(s->name);
                    in.signatures.insert(Signature(s->name, ParamsOf(*s->method)));
                }
                if (s->what == MemberSlot::What::Extra && s->genericArity == 0)
                    in.handWritten.insert(HandWrittenSignature(*s));
            }
        }
        return in;
    }

    void WriteType(const ContractType& ct, const std::string& indent) {
        const TypeInfo& t = *ct.type;
        const std::string in = indent + "    ";
        switch (ct.form) {
        case ContractType::Form::Enum:
            WriteEnum(ct, indent);
            return;
        case ContractType::Form::Interface:
            WriteInterface(ct, indent);
            return;
        case ContractType::Form::Struct:
            out_ += indent + "[global::System.Runtime.InteropServices.StructLayout("
                             "global::System.Runtime.InteropServices.LayoutKind.Sequential)]\n";
            out_ += indent + "public partial struct " + ct.name + " {\n";
            for (const FieldInfo& f : t.fields) {
                // Only instance fields with a known offset take part in the layout. They are
                // declared in the order of the reflected list, which sequential layout turns into
                // their order in memory, so they must not be sorted or regrouped.
                if (f.isStatic || f.offset < 0) continue;
                const std::string type = Text(*f.type);
                if (!f.isProperty) {
                    out_ += in + "public " + type + " " + CSharpNames::Escape(f.name) + ";\n";
                    continue;
                }
                // The backing field takes the property's place in the layout. A property named
                // event gives the field "__event", which needs no escape, while the property
                // itself is spelled "@event".
                const std::string backing = CSharpNames::BackingField(f.name);
                out_ += in + "private " + type + " " + backing + ";\n";
                out_ += in + "public " + type + " " + CSharpNames::Escape(f.name) + " { get { return " + backing +
                        "; } set { " + backing + " = value; } }\n";
            }
            break;
        case ContractType::Form::Class: {
            std::string base;
            if (ct.base != nullptr)
                base = " : " + CSharpNames::TypeText(*ct.base);
            else if (t.kind == Kind::Record)
                base = " : global::Garrison.NativeRecord";
            const std::string className = ClassName(ct);
            const std::string declared = ct.genericArgument ? className + "<T>" : className;
            out_ += indent + "public " + (t.abstract ? "abstract " : "") + "partial class " + declared + base + " {\n";
            // An object type without a base is the root, and no constructors taking a Bare are
            // written for it here. Every other class passes the Bare value up the chain.
            const bool root = ct.base == nullptr && t.kind == Kind::Object;
            if (!root) {
                out_ += in + "internal " + className + "(global::Garrison.Interop.Bare bare) : base(bare) {}\n";
                // The protected constructor is added only if no constructor slot is parameterless,
                // since two constructors with the same signature would not compile. A constructor
                // slot without a method counts as parameterless.
                bool publicDefault = false;
                for (const MemberSlot* s : slotsOf_[&t])
                    if (s->what == MemberSlot::What::Constructor && (s->method == nullptr || s->method->params.empty()))
                        publicDefault = true;
                if (!publicDefault) out_ += in + "protected " + className + "() : base(" + kBare + ") {}\n";
            }
            if (ct.genericArgument != nullptr) WriteSlotTable(ct, in);
            break;
        }
        }
        // Class and struct share this tail; enums and interfaces have already returned. Nested
        // types are written inside the braces, one indent deeper.
        WriteMembers(ct, in);
        for (const ContractType* inner : nested_[&t])
            WriteType(*inner, in);
        out_ += indent + "}\n";
    }

    static std::string ClassName(const ContractType& ct) { return ct.genericArgument ? ct.genericBase : ct.name; }

    // A generic family's members find their slot by the class's argument: one row of slots an instantiation,
    // in the order of the first instantiation's members.
    void WriteSlotTable(const ContractType& first, const std::string& in) {
        const auto& family = families_[first.nameSpace + "." + first.genericBase];
        // A static field of a generic C# class exists once per type argument, so each
        // instantiation caches its own row after the first lookup.
        out_ += in + "static int[] slotTable;\n";
        out_ += in + "static int[] Slot { get { return slotTable ?? (slotTable = SlotsOf(typeof(T))); } }\n";
        out_ += in + "static int[] SlotsOf(global::System.Type t) {\n";
        for (const ContractType* ct : family) {
            // Each slot is put at its family entry, not in the order it is met, so the same index
            // means the same member in every row. If a row is { 40, 41, 42 }, then Slot[2] calls
            // slot 42 for that argument.
            std::vector<uint32_t> row(first.slots.size(), 0);
            for (const MemberSlot* s : slotsOf_[ct->type])
                if (s->familyEntry >= 0) row[static_cast<size_t>(s->familyEntry)] = s->id;
            std::string ids;
            for (uint32_t id : row)
                ids += (ids.empty() ? "" : ", ") + std::to_string(id);
            out_ += in + "    if (t == typeof(" + CSharpNames::TypeText(*ct->genericArgument) +
                    ")) return new int[] { " + ids + " };\n";
        }
        out_ += in + "    throw new global::System.InvalidOperationException(\"" + first.genericBase +
                "<\" + t.FullName + \"> is not a native type\");\n";
        out_ += in + "}\n";
    }

    // A negative family entry marks an ordinary member, whose slot id is written as a literal. A
    // family member cannot do that, because one C# body serves instantiations with different ids.
    static std::string SlotExpression(const MemberSlot& s) {
        return s.familyEntry < 0 ? std::to_string(s.id) : "Slot[" + std::to_string(s.familyEntry) + "]";
    }

    void WriteEnum(const ContractType& ct, const std::string& indent) {
        const TypeInfo& t = *ct.type;
        bool negative = false;
        int64_t highest = 0;
        for (const EnumConstant& c : t.constants) {
            negative = negative || c.value < 0;
            highest = std::max(highest, c.value);
        }
        const char* underlying = "int";
        // The underlying type must have the native size, since the enum may sit inside a struct
        // with native layout. The sign comes from the constants: one byte with a constant of -1
        // becomes sbyte, otherwise byte.
        switch (t.size) {
        case 1:
            underlying = negative ? "sbyte" : "byte";
            break;
        case 2:
            underlying = negative ? "short" : "ushort";
            break;
        case 8:
            underlying = negative ? "long" : "ulong";
            break;
        default:
            // With four bytes, int is kept unless a constant does not fit. A highest value of
            // 2147483648 with no negative constant gives uint.
            underlying = !negative && highest > INT32_MAX ? "uint" : "int";
            break;
        }
        out_ += indent + "public enum " + ct.name + " : " + underlying + " {\n";
        for (const EnumConstant& c : t.constants)
            out_ += indent + "    " + CSharpNames::Escape(c.name) + " = " + std::to_string(c.value) + ",\n";
        out_ += indent + "}\n";
    }

    void WriteInterface(const ContractType& ct, const std::string& indent) {
        out_ += indent + "public interface " + ct.name + " {\n";
        for (const MethodInfo& m : ct.type->methods)
            out_ += indent + "    " + (m.result ? Text(*m.result) : "void") + " " + CSharpNames::Escape(m.name) + "(" +
                    ParamList(ParamsOf(m)) + ");\n";
        out_ += indent + "}\n";
    }

    void WriteMembers(const ContractType& ct, const std::string& in) {
        const TypeInfo& t = *ct.type;
        const Inherited inherited = InheritedOf(ct);
        // Set only for structs, whose members pass themselves as an argument. Static members
        // replace it with null below.
        const TypeInfo* receiver = ct.form == ContractType::Form::Struct ? &t : nullptr;
        // Getter and setter are separate slots, so they are paired by field first; the order in
        // which the model lists them then does not matter.
        std::map<const FieldInfo*, std::pair<const MemberSlot*, const MemberSlot*>> properties;
        for (const MemberSlot* s : slotsOf_[&t]) {
            if (s->what == MemberSlot::What::FieldGet) properties[s->field].first = s;
            if (s->what == MemberSlot::What::FieldSet) properties[s->field].second = s;
        }
        for (const MemberSlot* s : slotsOf_[&t]) {
            if (s->what != MemberSlot::What::FieldGet) continue;
            const FieldInfo& f = *s->field;
            const MemberSlot* setter = properties[&f].second;
            // A property hides every inherited member of the same name, whatever its parameters,
            // so method names are checked here and not signatures.
            const bool hides = inherited.properties.contains(s->name) || inherited.methodNames.contains(s->name);
            const std::string type = s->genericTypes.empty() ? Text(*f.type) : s->genericTypes[0];
            out_ +=
                in + "public " + (f.isStatic ? "static " : "") + (hides ? "new " : "") + type + " " + s->name + " {\n";
            Call get{*s, {}, f.type, f.isStatic ? nullptr : receiver, SlotExpression(*s)};
            out_ += in + "    get {\n" + Body(get, in + "        ") + in + "    }\n";
            if (setter != nullptr) {
                // The parameter must be called "value", the name C# gives the incoming value in a
                // setter. It takes the getter's spelling, so both accessors agree when the type is
                // "T".
                Call set{*setter,
                         {{f.type, "value", false, false, type}},
                         nullptr,
                         f.isStatic ? nullptr : receiver,
                         SlotExpression(*setter)};
                out_ += in + "    set {\n" + Body(set, in + "        ") + in + "    }\n";
            }
            out_ += in + "}\n";
        }
        const MemberSlot* itemGet = nullptr;
        const MemberSlot* itemSet = nullptr;
        for (const MemberSlot* s : slotsOf_[&t]) {
            if (s->what == MemberSlot::What::Constructor) {
                std::vector<Param> params = s->method ? ParamsOf(*s->method, s) : std::vector<Param>{};
                Call call{*s, params, nullptr, nullptr, SlotExpression(*s)};
                // Chaining to the base's Bare constructor, whose body is empty, keeps a base's own
                // constructor slot from being called as well. Only the slot of the class being
                // constructed runs.
                out_ += in + "public " + ClassName(ct) + "(" + ParamList(params) + ") : base(" + kBare + ") {\n" +
                        Body(call, in + "    ") + in + "}\n";
            } else if (s->what == MemberSlot::What::Method) {
                const MethodInfo& m = *s->method;
                std::vector<Param> params = ParamsOf(m, s);
                // Accessors are set aside until the loop ends, because the indexer needs both and
                // they may come in either order.
                if (IsItemGetter(m)) {
                    itemGet = s;
                    continue;
                }
                if (IsItemSetter(m)) {
                    itemSet = s;
                    continue;
                }
                const bool hides = inherited.properties.contains(s->name) ||
                                   inherited.signatures.contains(Signature(s->name, params)) ||
                                   inherited.handWritten.contains(HandWrittenSignature(*s));
                Call call{*s, params, m.result, m.isStatic ? nullptr : receiver, SlotExpression(*s)};
                // A record's own text form is what the runtime's string forms print, so it overrides the root's.
                const bool textForm =
                    !m.isStatic && s->name == "ToString" && params.empty() && m.result && call.resultText == "string";
                // Override must win over new: "ToString()" is among the inherited signatures, and
                // with new a call through an object reference would miss this method.
                const char* replaces = textForm ? "override " : hides ? "new " : "";
                out_ += in + "public " + (m.isStatic ? "static " : "") + replaces +
                        (m.result ? call.resultText : "void") + " " + s->name + "(" + ParamList(params) + ") {\n" +
                        Body(call, in + "    ") + in + "}\n";
            }
        }
        if (itemGet != nullptr) WriteIndexer(*itemGet, itemSet, receiver, in);
    }

    // get_Item(index) and set_Item(index, value), as the runtime names an indexer's accessors, are the indexer.
    static bool IsItemGetter(const MethodInfo& m) {
        // The test is strict, so a get_Item with two indices, for instance, stays an ordinary
        // method of that name.
        return m.name == "get_Item" && !m.isStatic && m.params.size() == 1 && !m.params[0].byRef && m.result != nullptr;
    }
    static bool IsItemSetter(const MethodInfo& m) {
        return m.name == "set_Item" && !m.isStatic && m.params.size() == 2 && !m.params[0].byRef &&
               !m.params[1].byRef && m.result == nullptr;
    }

    void WriteIndexer(const MemberSlot& get, const MemberSlot* set, const TypeInfo* receiver, const std::string& in) {
        const MethodInfo& g = *get.method;
        // A C# indexer has one index type and one value type. If the setter differs in either, it
        // is left out and the indexer is read-only.
        if (set != nullptr &&
            (set->method->params[0].type != g.params[0].type || set->method->params[1].type != g.result))
            set = nullptr;
        std::vector<Param> index = ParamsOf(g, &get);
        Call getCall{get, index, g.result, receiver, SlotExpression(get)};
        out_ += in + "public " + getCall.resultText + " this[" + index[0].Spelled() + " p0] {\n";
        out_ += in + "    get {\n" + Body(getCall, in + "        ") + in + "    }\n";
        if (set != nullptr) {
            std::vector<Param> both = ParamsOf(*set->method, set);
            both[1].name = "value";
            Call setCall{*set, both, nullptr, receiver, SlotExpression(*set)};
            out_ += in + "    set {\n" + Body(setCall, in + "        ") + in + "    }\n";
        }
        out_ += in + "}\n";
    }

    // The Ref-carrying overloads of the shape calls (one a concrete type list), and the slots of the hand-written
    // methods.
    void WriteInterop() {
        // Members with equal shapes and types yield the same declaration, and the set keeps one of
        // them, since duplicates would not compile. It also sorts the output.
        std::set<std::string> externs;
        for (const MemberSlot& s : model_.Slots()) {
            if (s.shape.boxed || s.what == MemberSlot::What::Extra) continue;
            // Collected in the order DirectCall passes them: struct receiver, then the field's
            // value or the method's parameters. If Vector3 goes by Ref, setting such a field on a
            // class gives "int slot, object self, ref global::Vector3 a0".
            std::vector<const TypeInfo*> argTypes;
            if (s.receiverAsArgument) argTypes.push_back(s.owner);
            if (s.what == MemberSlot::What::FieldSet) argTypes.push_back(s.field->type);
            if (s.method != nullptr)
                for (const ParamInfo& p : s.method->params)
                    argTypes.push_back(p.type);
            const TypeInfo* result = s.what == MemberSlot::What::FieldGet ? s.field->type
                                     : s.what == MemberSlot::What::Method ? s.method->result
                                                                          : nullptr;
            bool anyRef = s.shape.result == Carrier::Ref;
            std::string params = "int slot";
            if (s.shape.hasSelf) params += ", object self";
            for (size_t i = 0; i < argTypes.size(); ++i) {
                Carrier c = *CarrierOf(*argTypes[i]);
                anyRef = anyRef || c == Carrier::Ref;
                params += c == Carrier::Word  ? ", long a" + std::to_string(i)
                          : c == Carrier::Obj ? ", object a" + std::to_string(i)
                                              : ", ref " + Text(*argTypes[i]) + " a" + std::to_string(i);
            }
            // Word and Obj arguments have the same C# type for every member of a shape, so only
            // signatures naming a concrete type through Ref are declared here.
            if (!anyRef) continue;
            if (s.shape.result == Carrier::Ref) params += ", out " + Text(*result) + " r";
            // A Ref result leaves through the out parameter, so the function returns void, as it
            // does when there is no result.
            const char* ret = s.shape.result == Carrier::Word  ? "long"
                              : s.shape.result == Carrier::Obj ? "object"
                                                               : "void";
            externs.insert(fmt::format("internal static extern {} {}{}({});", ret,
                                       s.shape.hasSelf ? "Call_" : "Static_", ShapeName(s.shape), params));
        }
        out_ += "namespace Garrison.Interop {\n";
        out_ += "    internal static partial class Native {\n";
        for (const std::string& e : externs)
            out_ += "        [global::System.Runtime.CompilerServices.MethodImpl("
                    "global::System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]\n        " +
                    e + "\n";
        out_ += "    }\n";
        out_ += "    internal static partial class Slots {\n";
        for (const MemberSlot& s : model_.Slots())
            if (s.extra != nullptr)
                out_ += fmt::format("        internal const int {} = {};\n", s.extra->slotConstant, s.id);
        out_ += "    }\n}\n";
    }

    // Held by reference, and the maps below point into its types and slots, so the model must
    // outlive the writer.
    const ContractModel& model_;
    std::map<std::string, std::vector<const ContractType*>> byNamespace_;
    std::map<const TypeInfo*, std::vector<const ContractType*>> nested_;
    // Lists each owner's slots in the model's order, which is also the order of the members in the
    // C# text.
    std::map<const TypeInfo*, std::vector<const MemberSlot*>> slotsOf_;
    std::map<std::string, std::vector<const ContractType*>> families_;
    std::string out_;
};

} // namespace

std::string CSharpWriter::Write(const ContractModel& model) {
    return Writer(model).Write();
}

} // namespace garrison
