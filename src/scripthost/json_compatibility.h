#pragma once
// The JSON object mapper over the game's own classes: each domain's classes, lists, arrays and dictionaries are
// read once through the runtime and handed to the mapper as views (see hot_json.h). The views live as long as
// their domain.

#include "scripthost/mono_types.h"

#include <string>
#include <string_view>

namespace garrison {

class HotType;
class ScriptDomain;

class JsonCompatibility {
public:
    // A new object of `type` (a class of the game, a list, array or dictionary of them, or a scalar) mapped
    // from `text`. JsonMappingError for malformed JSON or a value that does not fit.
    static MonoObject* ToObject(ScriptDomain& domain, HotType& type, std::string_view text);
    // The JSON text of `object`, by its own class; "null" for null.
    static std::string ToJson(ScriptDomain& domain, MonoObject* object, bool pretty);
};

} // namespace garrison
