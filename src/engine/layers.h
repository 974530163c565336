#pragma once
// Layers: 32 named object layers, used by cameras' culling masks and by physics masks. Content may name the
// free ones; the built-in names are "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5, and
// the game's "Wall" 8, "Enemy" 9 and "Player" 10.

#include "engine/value_type.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace garrison {

class Layers {
public:
    static constexpr int kCount = 32;
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed layer or one out of range.
    static std::string LayerToName(int layer);
    static void SetName(int layer, std::string name);
    // The mask of the named layers; unknown names add nothing.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static constexpr uint32_t kEverything = 0xFFFFFFFFu;
    static constexpr uint32_t kDefaultRaycast = ~(1u << 2); // all but "Ignore Raycast"
};

// A mask of layers held as a value: what a behaviour's field of the layer-mask type stores. Managed code sees it
// as the value type `LayerMask`, with the static helpers of `Layers`.
struct LayerMask {
    int32_t value = 0;
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

template <>
inline constexpr bool kValueType<LayerMask> = true;

} // namespace garrison
