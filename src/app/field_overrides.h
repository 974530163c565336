#pragma once
// FieldOverrides: the --set options, resolved through reflection and applied to the first scene.
//
// Each override names a registered class, one of its stored fields and the value as text. The value is read by
// the field's type: booleans (true/false/1/0), whole and real numbers (range-checked), texts as written, and
// enumerations by constant name or number. The overrides are applied after the scene's objects exist with
// their stored fields and before any of their creation steps run, to every component of the class or of a class
// derived from it, in the order given.

#include "app/options.h"
#include "engine/value.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace garrison {

class Scene;
struct FieldInfo;
struct TypeInfo;

// A --set that names an unknown class or field, or gives a value its field cannot take.
class OverrideError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FieldOverrides {
public:
    // Throws OverrideError naming the option.
    explicit FieldOverrides(const std::vector<FieldOverride>& overrides);

    bool empty() const { return resolved_.empty(); }
    // Sets the fields on the components of `scene`, active or not. Logs a warning for an override that found no
    // component; returns the number of fields set.
    int ApplyTo(const Scene& scene) const;

private:
    struct Resolved {
        std::string text;
        const TypeInfo* type;
        const FieldInfo* field;
        Value value;
    };
    std::vector<Resolved> resolved_;
};

// Reads `text` as a value of `type`; throws OverrideError when it is not one.
Value ParseFieldValue(const std::string& text, const TypeInfo& type);

} // namespace garrison
