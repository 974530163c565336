#pragma once
// HotAssetSource: the hot-first asset loader as seen from this library. The resource layer, which is built on
// top of it, installs its loader at start-up; until then (and in tools that run without it) loads fall back
// to the built-in resources.

#include "engine/value.h"

#include <functional>
#include <string>

namespace garrison {

class HotAssetSource {
public:
    using Loader = std::function<Value(const std::string& path)>;

    // Replaces the loader; an empty function restores the built-in fallback.
    static void Install(Loader loader);
    // The asset at `path`, of any type; a null value when there is none.
    static Value Load(const std::string& path);
};

} // namespace garrison
