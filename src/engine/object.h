#pragma once
// Object: the base of everything the world owns (scene objects and their components).
//
// An object is created with `new` by the world's factories and belongs to the handle table from then on; no
// other code deletes it. It keeps an instance id that is unique within the run and a name.

#include "engine/handle.h"

#include <string>

namespace garrison {

struct TypeInfo;

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int GetInstanceID() const { return instanceId_; }
    // False from the moment the object is destroyed.
    bool IsAlive() const { return HandleTable::slots()[slot_].alive; }

    // The most derived reflected type of this object.
    const TypeInfo& Type() const;

    std::string name;

    // Slots of objects whose memory this one deletes with its own (a scene object's components).
    virtual void CollectOwnedSlots(std::vector<uint32_t>& slots) const {}

protected:
    Object();
    uint32_t SlotIndex() const { return slot_; }

private:
    template <class T>
    friend class Handle;
    friend class HandleTable;
    friend class World;

    uint32_t slot_;
    int instanceId_;
    mutable const TypeInfo* type_ = nullptr;
};

template <class T>
Handle<T>::Handle(T* object) {
    if (object == nullptr) return;
    const Object* base = object;
    ptr_ = object;
    slot_ = base->slot_;
    generation_ = HandleTable::Generation(slot_);
    Retain();
}

// A handle to `object`, alive or destroyed.
template <class T>
Handle<T> HandleOf(T* object) {
    return Handle<T>(object);
}

} // namespace garrison
