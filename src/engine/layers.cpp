/*
 * Keeps one process-wide table of layer names and translates between numbers, names and masks with
 * one bit per layer. The reflected LayerMask functions use the same table, so a rename shows in
 * later lookups.
 */
#include "engine/layers.h"

#include "engine/reflect.h"

#include <array>

namespace garrison {

namespace {
// Filled on first use; numbers not listed stay empty, meaning unnamed.
std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "Wall";
        n[9] = "Enemy";
        n[10] = "Player";
        return n;
    }();
    return names;
}
} // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots are skipped, so an empty name gives -1. For duplicate names the lowest number
    // wins.
    for (int i = 0; i < kCount; ++i)
        if (!Names()[static_cast<size_t>(i)].empty() && Names()[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    return layer >= 0 && layer < kCount ? Names()[static_cast<size_t>(layer)] : std::string();
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) Names()[static_cast<size_t>(layer)] = std::move(name);
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    // Unknown names add no bit: "Water" and "Wall" give 16 + 256 = 272.
    for (std::string_view n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= 1u << layer;
    return mask;
}

GARRISON_REFLECT(LayerMask) {
    r.Field("value", &LayerMask::value);
    r.Static("NameToLayer", [](std::string n) { return Layers::NameToLayer(n); });
    r.Static("LayerToName", &Layers::LayerToName);
    r.Static("GetMask", [](std::vector<std::string> names) {
        uint32_t mask = 0;
        for (const std::string& n : names)
            if (int layer = Layers::NameToLayer(n); layer >= 0) mask |= 1u << layer;
        // Same bits, returned as signed.
        return static_cast<int32_t>(mask);
    });
}

} // namespace garrison
