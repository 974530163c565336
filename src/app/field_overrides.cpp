/*
 * Turns command-line settings into typed values and writes them into live components. The
 * constructor looks up class and field and parses each text once, throwing OverrideError at the
 * first that fails, so ApplyTo deals only with resolved entries. ApplyTo walks the scene's
 * transforms, gathers their components and calls the field's setter on those whose type matches.
 * It changes nothing in this object, so the same overrides can be applied again.
 */
#include "app/field_overrides.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene.h"
#include "engine/transform.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>

namespace garrison {

namespace {

template <class N>
bool ParseWhole(const std::string& text, N& out) {
    // from_chars skips no spaces and takes no leading plus, and trailing characters leave stop
    // short of end: "12x" is refused, not read as 12.
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && stop == end && !text.empty();
}

bool ParseReal(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, out);
    // from_chars also accepts "inf" and "nan", which isfinite turns away.
    return error == std::errc() && stop == end && !text.empty() && std::isfinite(out);
}

// The limits of each whole-number kind, as the field's type stores them.
bool FitsSigned(Kind kind, int64_t v) {
    switch (kind) {
    case Kind::Int8:
        return v >= INT8_MIN && v <= INT8_MAX;
    case Kind::Int16:
        return v >= INT16_MIN && v <= INT16_MAX;
    case Kind::Int32:
        return v >= INT32_MIN && v <= INT32_MAX;
    // Int64 needs no test here: ParseWhole has already failed on anything beyond 64 bits.
    default:
        return true;
    }
}

bool FitsUnsigned(Kind kind, uint64_t v) {
    switch (kind) {
    case Kind::UInt8:
        return v <= UINT8_MAX;
    case Kind::UInt16:
        return v <= UINT16_MAX;
    case Kind::UInt32:
        return v <= UINT32_MAX;
    default:
        return true;
    }
}

// Never returns, which is why the cases of ParseFieldValue can end with it and not fall into the
// next one.
[[noreturn]] void Refuse(const std::string& text, const TypeInfo& type) {
    throw OverrideError("'" + text + "' is not a " + type.FullName());
}

} // namespace

Value ParseFieldValue(const std::string& text, const TypeInfo& type) {
    switch (type.kind) {
    case Kind::Bool:
        if (text == "true" || text == "1") return Value::Boolean(true);
        if (text == "false" || text == "0") return Value::Boolean(false);
        Refuse(text, type);
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64: {
        int64_t v = 0;
        if (!ParseWhole(text, v) || !FitsSigned(type.kind, v)) Refuse(text, type);
        return Value::Number(type, v);
    }
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64: {
        uint64_t v = 0;
        // A minus sign fails in ParseWhole, since from_chars reads one only for signed types; 256
        // for a UInt8 parses but fails in FitsUnsigned.
        if (!ParseWhole(text, v) || !FitsUnsigned(type.kind, v)) Refuse(text, type);
        return Value::Unsigned(type, v);
    }
    case Kind::Float:
    case Kind::Double: {
        double v = 0;
        if (!ParseReal(text, v)) Refuse(text, type);
        return Value::Real(type, v);
    }
    case Kind::String:
    case Kind::Any:
        return Value::Text(text);
    case Kind::Enum: {
        if (const EnumConstant* c = type.FindConstant(text)) return Value::Number(type, c->value);
        int64_t v = 0;
        // A number counts only if some constant has exactly that value, so a sum of flags without
        // its own constant is refused.
        if (ParseWhole(text, v) && type.FindConstant(v) != nullptr) return Value::Number(type, v);
        std::string names;
        for (const EnumConstant& c : type.constants)
            names += (names.empty() ? "" : ", ") + c.name;
        throw OverrideError("'" + text + "' is not a " + type.FullName() + " (one of: " + names + ")");
    }
    default:
        throw OverrideError("a field of type " + type.FullName() + " cannot be set from the command line");
    }
}

namespace {

// The option as logs and messages show it: the value of a field named like a password or a token as ***.
std::string Shown(const FieldOverride& o) {
    std::string field = o.field;
    // Only this copy is lowered, so a field AuthToken matches "token" and is still printed in its
    // own case.
    std::transform(field.begin(), field.end(), field.begin(), [](unsigned char c) { return std::tolower(c); });
    bool secret = field.find("passw") != std::string::npos || field.find("token") != std::string::npos;
    return "--set " + o.className + "." + o.field + "=" + (secret ? "***" : o.value);
}

} // namespace

FieldOverrides::FieldOverrides(const std::vector<FieldOverride>& overrides) {
    for (const FieldOverride& o : overrides) {
        std::string text = Shown(o);
        const TypeInfo* type = TypeInfo::Find(o.className);
        if (type == nullptr || type->kind != Kind::Object)
            throw OverrideError(text + ": there is no component class " + o.className);
        const FieldInfo* field = type->FindField(o.field);
        if (field == nullptr || field->isStatic || !field->stored || field->setter == nullptr)
            throw OverrideError(text + ": " + type->FullName() + " has no stored field " + o.field);
        try {
            resolved_.push_back({text, type, field, ParseFieldValue(o.value, *field->type)});
        } catch (const OverrideError& e) {
            throw OverrideError(text + ": " + e.what());
        }
    }
}

int FieldOverrides::ApplyTo(const Scene& scene) const {
    std::vector<Component*> components;
    // A std::function, because the lambda must call itself; a parent's components are gathered
    // before its children's.
    std::function<void(Transform&)> collect = [&](Transform& t) {
        for (Component* c : t.sceneObject().Components())
            components.push_back(c);
        for (Transform* child : t.Children())
            collect(*child);
    };
    for (Transform* root : scene.Roots())
        collect(*root);

    int set = 0;
    // Options run in the order given, so the later of two on one field wins. The components were
    // gathered beforehand, so a setter that alters the hierarchy does not disturb the walk;
    // IsAlive is asked at each turn because an earlier setter may have ended a component.
    for (const Resolved& o : resolved_) {
        int matched = 0;
        for (Component* c : components) {
            if (!c->IsAlive() || !c->Type().IsA(*o.type)) continue;
            o.field->Set(Value::OfObject(c), o.value);
            ++matched;
        }
        if (matched == 0)
            Log::Warning("{}: no {} in scene {}", o.text, o.type->FullName(), scene.name());
        else
            Log::Info("{}: set on {} component(s)", o.text, matched);
        // Counts settings, not components: two options that each match the same three components
        // return 6.
        set += matched;
    }
    return set;
}

} // namespace garrison
