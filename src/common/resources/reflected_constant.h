#pragma once
// Constants reach the game code as read-only static fields, not as properties: a by-name step names the kind.

#include "engine/reflect.h"

#include <string>
#include <utility>

namespace garrison {

// `value` is a captureless function giving the constant.
template <class C, class G>
FieldInfo& ReflectConstant(Reflector<C>& r, std::string name, G value) {
    FieldInfo& field = r.StaticProperty(std::move(name), value);
    field.isProperty = false;
    return field;
}

} // namespace garrison
