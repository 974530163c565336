#pragma once
// CachedCast: dynamic_cast for the hot searches (a component of a type on an object, the interface's walks),
// which ask it of every component they pass. dynamic_cast compares class names on its way up the class tree and
// mostly fails there; whether it succeeds depends on the object's class alone, so that answer is kept for the
// classes seen last. Main thread only.

#include <array>
#include <cstdint>
#include <typeinfo>

namespace garrison {

// Whether dynamic_cast<T*>(object) would succeed; false for null.
template <class T, class From>
bool IsA(From* object) {
    if (object == nullptr) return false;
    struct Known {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    static std::array<Known, 64> known;
    const std::type_info* type = &typeid(*object);
    Known& k = known[(reinterpret_cast<uintptr_t>(type) >> 4) % known.size()];
    if (k.type != type) {
        k.type = type;
        k.is = dynamic_cast<T*>(object) != nullptr;
    }
    return k.is;
}

// dynamic_cast<T*>(object). Once the class is known to be a T, a plain downcast does where the language allows
// one (T derives from From, not virtually), else dynamic_cast.
template <class T, class From>
T* CachedCast(From* object) {
    if (!IsA<T>(object)) return nullptr;
    if constexpr (requires(From * f) { static_cast<T*>(f); })
        return static_cast<T*>(object);
    else
        return dynamic_cast<T*>(object);
}

} // namespace garrison
