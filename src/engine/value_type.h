#pragma once
// kValueType<T>: true for types that reflection copies on every pass (vectors, colours). Specialise it next to
// the type's definition, so every use of the type sees the same answer.

namespace garrison {
template <class T>
inline constexpr bool kValueType = false;
}
