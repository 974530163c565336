/*
 * Gives each object its handle slot and run-unique id at construction, and looks up its reflected
 * type on first request.
 */
#include "engine/object.h"

#include "engine/reflect.h"

namespace garrison {

namespace {
int nextInstanceId = 1;
}

Object::Object() : slot_(HandleTable::Acquire(this)), instanceId_(nextInstanceId++) {}

Object::~Object() = default;

const TypeInfo& Object::Type() const {
    if (type_ == nullptr) {
        // Waits for the first call because typeid inside the base constructor would name only
        // Object.
        const TypeInfo* found = TypeInfo::Find(typeid(*this));
        type_ = found ? found : &ClassType<Object>();
    }
    return *type_;
}

GARRISON_REFLECT(Object) {
    r.Property("name", &Object::name);
    r.Method("GetInstanceID", &Object::GetInstanceID);
}

} // namespace garrison
