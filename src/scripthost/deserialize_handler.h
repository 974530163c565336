#pragma once
// DeserializeHandler: stored field records back into managed values, and the writing of those values into the
// fields of a hot object.

#include "scripthost/mono_types.h"
#include "scripthost/serialize_field_info.h"

namespace garrison {

class HotType;
struct HotField;

class DeserializeHandler {
public:
    // The value of a record tree, boxed into `target` (the field's or element's declared type) when it is
    // given. `skip`: an engine-object record whose object is missing or destroyed, which leaves the field as
    // it is.
    struct Parsed {
        MonoObject* object = nullptr;
        bool skip = false;
    };
    static Parsed Parse(SerializeFieldInfo& serializeInfo, HotType* target);
    // Kinds Float to Rect.
    static Parsed ParseBasicUnit(SerializeFieldInfo& serializeInfo, HotType* target);

    // Writes `value` (boxed for a value-typed field) into `field` of `object`; a null value leaves a
    // value-typed field as it is.
    static void WriteField(MonoObject* object, const HotField& field, MonoObject* value);
    // Copies the value of `field` from one object of the class to another.
    static void CopyField(MonoObject* from, MonoObject* to, const HotField& field);
};

} // namespace garrison
