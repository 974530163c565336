#include "common/hot_asset_source.h"

#include "engine/platform/resources.h"
#include "engine/reflect.h"

namespace garrison {

namespace {
HotAssetSource::Loader& InstalledLoader() {
    static HotAssetSource::Loader loader;
    return loader;
}
} // namespace

void HotAssetSource::Install(Loader loader) {
    InstalledLoader() = std::move(loader);
}

Value HotAssetSource::Load(const std::string& path) {
    if (InstalledLoader()) return InstalledLoader()(path);
    return Resources::Load(path);
}

GARRISON_REFLECT(HotAssetSource) {
    // An empty function restores the built-in fallback here too, rather than wrapping nothing.
    r.Static("Install", [](std::function<Value(std::string)> loader) {
        HotAssetSource::Install(loader ? HotAssetSource::Loader(std::move(loader)) : HotAssetSource::Loader());
    });
    r.Static("Load", &HotAssetSource::Load);
}

} // namespace garrison
