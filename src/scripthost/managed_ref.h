#pragma once
// ManagedRef: a managed object held by native code.
//
// Strong keeps the object alive; weak does not. Every ref belongs to the domain its object lives in and carries
// that domain's generation. Dropping the domain frees every handle of its generation first and zeroes the refs,
// so that no handle number of a dropped domain is ever freed or read later (the runtime reuses handle numbers,
// and a weak handle of an unloaded domain answers a dangling pointer). From then on the ref is inert: Target()
// is null and nothing touches the runtime again. Refs may be made, copied and read on any attached thread.

#include "scripthost/mono_types.h"

#include <cstddef>
#include <cstdint>

namespace garrison {

class ManagedRef {
public:
    enum class Strength : uint8_t { Strong, Weak };

    ManagedRef() = default;
    // A ref to `object` (null gives an empty ref) in the domain the object lives in.
    ManagedRef(MonoObject* object, Strength strength);
    ManagedRef(const ManagedRef& other);
    ManagedRef& operator=(const ManagedRef& other);
    ManagedRef(ManagedRef&& other) noexcept;
    ManagedRef& operator=(ManagedRef&& other) noexcept;
    ~ManagedRef(); // frees the handle unless its domain is gone

    // Null when empty, collected (weak) or when the domain was dropped.
    MonoObject* Target() const;
    // Its domain was dropped (an empty ref is not inert).
    bool IsInert() const;
    bool IsEmpty() const { return generation_ == 0; }
    Strength GetStrength() const { return strength_; }
    uint32_t Generation() const { return generation_; }
    explicit operator bool() const { return Target() != nullptr; }

    // Handles of this process that belong to `generation` and are still held (for tests and statistics).
    static size_t LiveCount(uint32_t generation);

private:
    friend class ScriptDomain;
    friend class ScriptRuntime;
    void Reset();
    // Takes over `other`'s handle and its place among its generation's refs; the book's lock is held.
    void TakeFrom(ManagedRef& other);
    void Assign(MonoObject* object, Strength strength);

    // Book-keeping of the domains' generations; the runtime and the domains call these.
    static void OpenGeneration(MonoDomain* domain, uint32_t generation);
    static void CloseGeneration(uint32_t generation); // frees and zeroes every ref of it

    uint32_t handle_ = 0;
    uint32_t generation_ = 0;
    Strength strength_ = Strength::Strong;
};

} // namespace garrison
