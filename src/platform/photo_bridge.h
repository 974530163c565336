#pragma once
// The photo bridge: the native photo picker's messages, the pictures the game keeps by number, and pictures
// made from image bytes.
//
// PhotoPlatformAgency receives the picker's one-string messages ("ShowPhoto", "LogCallback", "CandleShowPhoto",
// "CutSuccess") and forwards each by name to the game assembly's PhotoPlatform.Instance. The game assembly
// calls PhotoCache::Instance, Get, Cache and PhotoTools::BttetoPicByByte by name. Main thread only.

#include "engine/component.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class Texture2D;

class PhotoPlatformAgency : public Behaviour {
public:
    static constexpr const char* kGameClass = "PhotoPlatform";

    void Awake() override;

    void ShowPhoto(const std::string& base64);
    void LogCallback(const std::string& log);
    void CandleShowPhoto();
    void CutSuccess(const std::string& base64);
};

// Pictures by number, for the whole run. Full at kCapacity entries; a full cache takes nothing more, not even
// a replacement.
class PhotoCache {
public:
    static constexpr size_t kCapacity = 1000;

    std::map<int32_t, std::shared_ptr<Texture2D>> dicTextureCache;

    static const std::shared_ptr<PhotoCache>& Instance();

    // Stores `texture` (which may be none) under `fileName`, replacing an earlier one, unless the cache is full.
    void Cache(int32_t fileName, std::shared_ptr<Texture2D> texture);
    // The texture stored under `fileName`, or none.
    std::shared_ptr<Texture2D> Get(int32_t fileName) const;
};

class PhotoTools {
public:
    // A texture decoded from PNG or JPEG bytes, taking the image's size; none for no bytes. Bytes that are not
    // an image give an empty 0 × 0 texture.
    static std::shared_ptr<Texture2D> BttetoPicByByte(const std::vector<uint8_t>& bytes);
};

// A picture server's address as the game keeps it.
class PhotoIP {
public:
    std::string photoip;
};

} // namespace garrison
