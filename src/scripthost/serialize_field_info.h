#pragma once
// SerializeFieldInfo: the stored value of one field of a hot class, kept by the behaviour adapter that stands
// for the class on a scene object or template. A record is a tree: a class value holds member records, a list
// or array holds element records ("Element 0", "Element 1", ...). Scenes and templates store the records
// through reflection like any other field; `parent` is the one member that is not stored and is set again
// whenever the enclosing record is read.

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

// The record kinds. The numbers are part of the stored format.
enum class FieldTypeEnum : int32_t {
    Float = 0,
    Bool = 1,
    Int = 2,
    Uint = 3,
    Short = 4,
    Ushort = 5,
    Byte = 6,
    Double = 7,
    Long = 8,
    Ulong = 9,
    String = 10,
    Char = 11,
    Enum = 12,
    EngineObject = 13,
    Color = 14,
    Vector2 = 15,
    Vector3 = 16,
    Vector4 = 17,
    LayerMask = 18,
    Rect = 19,
    Class = 20,
    List = 21,
    Array = 22,
};

inline constexpr int kFieldTypeCount = 23;

class SerializeFieldInfo {
public:
    std::string name;                                      // field name, "Element {i}", or empty for a prototype
    SerializeFieldInfo* parent = nullptr;                  // the enclosing record; not stored
    std::vector<std::shared_ptr<SerializeFieldInfo>> list; // class members or list/array elements, in order
    FieldTypeEnum fieldType = FieldTypeEnum::Float;
    std::string typeFullName;     // the declared type as its type system spells it
    std::string unitTypeFullName; // list and array element type; empty when unknown
    std::string value;            // kinds Float to Enum, as text
    bool valueIsNull = false;     // `value` stands for no text at all (a null string)
    Color colorValue{0, 0, 0, 0};
    Vector4 vectorValue{0}; // trailing components a vector kind lacks are 0
    int32_t layerMaskValue = 0;
    Rect rectValue{};
    Handle<Object> resObject; // an asset or component; for a hot behaviour its adapter

    // Walks `parent` upwards; true when this record or one above it declares `fullName`.
    bool HasAncestorOfType(const std::string& fullName) const;
};

using SerializeFieldList = std::vector<std::shared_ptr<SerializeFieldInfo>>;

} // namespace garrison
