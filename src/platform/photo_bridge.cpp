/*
 * Carries the picker's messages into the game by name, and offers the game a picture store and an
 * image decoder through the reflection tables at the end. ToGame is the shared path for all four
 * messages. Decoding and storing are separate: nothing here puts a decoded texture into the cache,
 * that is left to the caller.
 */
#include "platform/photo_bridge.h"

#include "engine/reflect.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "scripthost/script_host_manager.h"

#include <array>

namespace garrison {

namespace {

// PhotoPlatform.Instance.<method>(args), the method found by name.
void ToGame(const char* method, std::shared_ptr<std::vector<Value>> args) {
    // The steps form a chain: the first reads the instance, the second calls the method on what
    // the first gave.
    std::array steps{
        InvokeStack{.Name = "Instance", .invokeType = InvokeType::Property},
        InvokeStack{.Name = method, .invokeType = InvokeType::Method, .param = std::move(args)},
    };
    ScriptHostManager::Invoke(std::string_view(PhotoPlatformAgency::kGameClass), steps);
}

} // namespace

void PhotoPlatformAgency::Awake() {
    // Keeps the receiver alive across scene changes, so that later messages still find it.
    DontDestroyOnLoad(sceneObject());
}

void PhotoPlatformAgency::ShowPhoto(const std::string& base64) {
    ToGame("ShowPhoto", Params({Value::Text(base64)}));
}

void PhotoPlatformAgency::LogCallback(const std::string& log) {
    ToGame("LogCallback", Params({Value::Text(log)}));
}

void PhotoPlatformAgency::CandleShowPhoto() {
    ToGame("CandleShowPhoto", nullptr);
}

void PhotoPlatformAgency::CutSuccess(const std::string& base64) {
    ToGame("CutSuccess", Params({Value::Text(base64)}));
}

const std::shared_ptr<PhotoCache>& PhotoCache::Instance() {
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::shared_ptr<PhotoCache> instance = std::make_shared<PhotoCache>();
    return instance;
}

void PhotoCache::Cache(int32_t fileName, std::shared_ptr<Texture2D> texture) {
    // Tested with >= because the map is public and can be grown past kCapacity from outside.
    if (dicTextureCache.size() >= kCapacity) return;
    dicTextureCache[fileName] = std::move(texture);
}

std::shared_ptr<Texture2D> PhotoCache::Get(int32_t fileName) const {
    // A lookup must not insert, since an empty entry would use up capacity. A number stored with
    // no texture and an unknown number both give null.
    auto it = dicTextureCache.find(fileName);
    return it == dicTextureCache.end() ? nullptr : it->second;
}

std::shared_ptr<Texture2D> PhotoTools::BttetoPicByByte(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    auto texture = std::make_shared<Texture2D>(0, 0);
    texture->LoadImage(bytes); // bytes that are no image leave it empty
    return texture;
}

GARRISON_REFLECT(PhotoPlatformAgency) {
    r.Base<Behaviour>();
    r.Method("ShowPhoto", &PhotoPlatformAgency::ShowPhoto);
    r.Method("LogCallback", &PhotoPlatformAgency::LogCallback);
    r.Method("CandleShowPhoto", &PhotoPlatformAgency::CandleShowPhoto);
    r.Method("CutSuccess", &PhotoPlatformAgency::CutSuccess);
}

GARRISON_REFLECT(PhotoCache) {
    r.Constructor<>();
    r.Field("dicTextureCache", &PhotoCache::dicTextureCache);
    // The lambda returns by value, so a by-name caller gets a shared pointer of its own.
    r.StaticProperty("Instance", [] { return PhotoCache::Instance(); });
    r.Method("Cache", &PhotoCache::Cache);
    r.Method("Get", &PhotoCache::Get);
}

GARRISON_REFLECT(PhotoTools) {
    r.Static("BttetoPicByByte", [](std::vector<uint8_t> bytes) { return PhotoTools::BttetoPicByByte(bytes); });
}

GARRISON_REFLECT(PhotoIP) {
    r.Constructor<>();
    r.Field("photoip", &PhotoIP::photoip);
}

} // namespace garrison
