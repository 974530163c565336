#include "common/hot_asset_source.h"

#include "engine/platform/resources.h"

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

} // namespace garrison
