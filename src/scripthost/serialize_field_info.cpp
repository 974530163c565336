/*
 * Answers whether a record or one that encloses it declares a given type, and registers the
 * record's members and the kind names for reflection.
 */
#include "scripthost/serialize_field_info.h"

#include "engine/reflect.h"

namespace garrison {

bool SerializeFieldInfo::HasAncestorOfType(const std::string& fullName) const {
    // The walk starts at the record itself and relies on `parent`: a link not yet set ends the
    // search early with false.
    for (const SerializeFieldInfo* r = this; r != nullptr; r = r->parent)
        if (r->typeFullName == fullName) return true;
    return false;
}

GARRISON_REFLECT(SerializeFieldInfo) {
    r.Field("name", &SerializeFieldInfo::name);
    r.Field("list", &SerializeFieldInfo::list);
    r.Field("fieldType", &SerializeFieldInfo::fieldType);
    r.Field("typeFullName", &SerializeFieldInfo::typeFullName);
    r.Field("unitTypeFullName", &SerializeFieldInfo::unitTypeFullName);
    r.Field("value", &SerializeFieldInfo::value);
    r.Field("valueIsNull", &SerializeFieldInfo::valueIsNull);
    r.Field("colorValue", &SerializeFieldInfo::colorValue);
    r.Field("vectorValue", &SerializeFieldInfo::vectorValue);
    r.Field("layerMaskValue", &SerializeFieldInfo::layerMaskValue);
    r.Field("rectValue", &SerializeFieldInfo::rectValue);
    r.Field("resObject", &SerializeFieldInfo::resObject);
}

// The names follow the order of the enum's numbers, from 0 for Float to 22 for Array.
GARRISON_ENUM(FieldTypeEnum, Float, Bool, Int, Uint, Short, Ushort, Byte, Double, Long, Ulong, String, Char, Enum,
              EngineObject, Color, Vector2, Vector3, Vector4, LayerMask, Rect, Class, List, Array)

} // namespace garrison
