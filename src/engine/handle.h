#pragma once
// Handle<T>: the only way code outside the world refers to an engine object.
//
// A handle is a slot index and a generation. It tests false once its object is destroyed, but the object's
// fields stay readable through it until the memory is reclaimed: when the last handle goes (at the next safe
// point of the frame) and at the latest at the next scene load. Dereferencing a null or reclaimed handle throws
// HandleError; it is never undefined behaviour. Handles are for the main thread only.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace garrison {

class Object;

// Thrown when a null or reclaimed handle is used.
class HandleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The slot table behind every handle. It owns the memory of every engine object.
class HandleTable {
public:
    struct Slot {
        Object* object = nullptr; // null while the slot is free
        uint32_t generation = 1;  // bumped when the slot is reclaimed
        uint32_t count = 0;       // handles of this generation
        bool alive = false;       // false from destruction on
        bool queued = false;      // in the reclaim queue
        uint32_t owner = 0;       // components: the slot of their scene object, which their handles also keep
    };

    static uint32_t Acquire(Object* object);
    static void MarkDestroyed(uint32_t slot);
    static bool IsAlive(uint32_t slot, uint32_t generation) {
        const Slot& s = slots()[slot];
        return s.generation == generation && s.alive;
    }
    static bool IsValid(uint32_t slot, uint32_t generation) { return slots()[slot].generation == generation; }
    static uint32_t Generation(uint32_t slot) { return slots()[slot].generation; }
    static void Retain(uint32_t slot, uint32_t generation) {
        Slot& s = slots()[slot];
        if (s.generation != generation) return;
        ++s.count;
        if (s.owner != 0) ++slots()[s.owner].count;
    }
    static void Release(uint32_t slot, uint32_t generation) {
        Slot& s = slots()[slot];
        if (s.generation != generation) return;
        if (--s.count == 0 && !s.alive) QueueReclaim(slot);
        if (s.owner != 0) {
            Slot& o = slots()[s.owner];
            if (--o.count == 0 && !o.alive) QueueReclaim(s.owner);
        }
    }
    // A component's handles keep its scene object's memory too, so the object outlives every readable component.
    static void SetOwner(uint32_t slot, uint32_t owner);
    // Frees a slot whose object is being deleted by its owner.
    static void Free(uint32_t slot, const Object* expected);
    // Frees destroyed objects that no handle refers to any more.
    static void ReclaimUnreferenced();
    // Frees every destroyed object, referenced or not; their handles throw from now on. Breaks cycles.
    static void ReclaimAllDestroyed();
    // Objects currently holding memory, alive or destroyed: for tests and statistics.
    static size_t LiveSlotCount();

    static std::vector<Slot>& slots();

private:
    static void QueueReclaim(uint32_t slot);
    static void Reclaim(uint32_t slot);
};

[[noreturn]] void ThrowBadHandle(const char* what);

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object); // defined in object.h, which knows Object
    Handle(const Handle& other) : ptr_(other.ptr_), slot_(other.slot_), generation_(other.generation_) { Retain(); }
    Handle(Handle&& other) noexcept : ptr_(other.ptr_), slot_(other.slot_), generation_(other.generation_) {
        other.slot_ = 0;
        other.ptr_ = nullptr;
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : Handle(other.Raw()) {}
    ~Handle() { Drop(); }

    Handle& operator=(const Handle& other) {
        if (this != &other) {
            Handle copy(other);
            Swap(copy);
        }
        return *this;
    }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Drop();
            ptr_ = other.ptr_;
            slot_ = other.slot_;
            generation_ = other.generation_;
            other.slot_ = 0;
            other.ptr_ = nullptr;
        }
        return *this;
    }
    Handle& operator=(std::nullptr_t) {
        Drop();
        return *this;
    }

    // True while the object exists and has not been destroyed.
    explicit operator bool() const { return slot_ != 0 && HandleTable::IsAlive(slot_, generation_); }
    bool IsNull() const { return slot_ == 0; }
    // True while the memory can still be read, destroyed or not.
    bool IsReadable() const { return slot_ != 0 && HandleTable::IsValid(slot_, generation_); }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // The object, alive or destroyed; throws when null or reclaimed.
    T* Get() const {
        if (slot_ == 0) ThrowBadHandle("null handle used");
        if (!HandleTable::IsValid(slot_, generation_)) ThrowBadHandle("reclaimed handle used");
        return ptr_;
    }
    // The living object or nullptr; never throws.
    T* Alive() const { return *this ? ptr_ : nullptr; }
    // The pointer if still readable, else nullptr; never throws.
    T* Raw() const { return IsReadable() ? ptr_ : nullptr; }

    template <class U>
    Handle<U> As() const {
        return Handle<U>(dynamic_cast<U*>(Raw()));
    }

    uint32_t Slot() const { return slot_; }
    uint32_t GenerationNumber() const { return generation_; }

    friend bool operator==(const Handle& a, const Handle& b) {
        return a.slot_ == b.slot_ && (a.slot_ == 0 || a.generation_ == b.generation_);
    }
    friend bool operator==(const Handle& a, std::nullptr_t) { return !a; }

private:
    void Retain() const {
        if (slot_ != 0) HandleTable::Retain(slot_, generation_);
    }
    void Drop() {
        if (slot_ != 0) HandleTable::Release(slot_, generation_);
        slot_ = 0;
        ptr_ = nullptr;
    }
    void Swap(Handle& other) noexcept {
        std::swap(ptr_, other.ptr_);
        std::swap(slot_, other.slot_);
        std::swap(generation_, other.generation_);
    }

    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace garrison

// Handles as keys of hashed maps: a handle's slot and generation, as its equality compares them.
template <class T>
struct std::hash<garrison::Handle<T>> {
    size_t operator()(const garrison::Handle<T>& handle) const noexcept {
        if (handle.Slot() == 0) return 0;
        return std::hash<uint64_t>{}((uint64_t{handle.GenerationNumber()} << 32) | handle.Slot());
    }
};
