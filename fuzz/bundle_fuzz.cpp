// Asset bundles (zip files of assets) and the dependency manifest they carry. The input is loaded as a bundle and
// every asset in it decoded through the registered loaders; an input that is no zip is read as the manifest's JSON
// instead. A malformed bundle gives no bundle, a malformed asset no asset and a malformed manifest a
// std::runtime_error; none of them may crash, and the dependency walk ends on any manifest, cycles included.

#include "fuzz_support.h"

#include "engine/engine.h"
#include "engine/platform/asset_bundle.h"
#include "engine/world.h"

#include <stdexcept>

using namespace garrison;

namespace {

void WalkManifest(const AssetBundleManifest& manifest) {
    for (const std::string& bundle : manifest.GetAllAssetBundles()) {
        std::vector<std::string> all = manifest.GetAllDependencies(bundle);
        for (const std::string& dependency : all)
            fuzz::Check(dependency != bundle, "a bundle is listed among its own dependencies");
        (void)manifest.GetAssetBundleHash(bundle);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        fuzz::QuietLog();
        Engine::Configure({.headless = true, .fast = true});
        return true;
    }();
    (void)started;

    std::shared_ptr<AssetBundle> bundle = AssetBundle::LoadFromMemory(fuzz::Bytes(data, size), "fuzz.ab");
    if (!bundle) {
        try {
            WalkManifest(*AssetBundleManifest::Parse(fuzz::Text(data, size)));
        } catch (const std::runtime_error&) {
        }
        return 0;
    }
    for (const std::string& entry : bundle->GetAllAssetNames()) {
        try {
            (void)bundle->LoadAsset(entry);
        } catch (const std::runtime_error&) {
        }
    }
    bundle->Unload(true);
    World::Get().Reset();
    return 0;
}
