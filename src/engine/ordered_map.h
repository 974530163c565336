#pragma once
// OrderedMap: a map that iterates in insertion order (the game's group maps rely on it), reflected as a live
// view like std::map. Erasing keeps the order of the rest.

#include "engine/reflect.h"

#include <tsl/ordered_map.h>

namespace garrison {

template <class K, class V>
using OrderedMap = tsl::ordered_map<K, V>;

template <class K, class V>
struct ValueTraits<tsl::ordered_map<K, V>> : MapTraits<tsl::ordered_map<K, V>> {};
template <class K, class V>
struct ValueTraits<std::shared_ptr<tsl::ordered_map<K, V>>> : SharedCollectionTraits<tsl::ordered_map<K, V>> {};

} // namespace garrison
