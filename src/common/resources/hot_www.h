#pragma once
// HotWWW: a web request for a logical hot path ("DLL/HotFix_Project.dll", "/Config\\a.pbd").
//
// The path is mapped through the hot-file index to the installed file (its md5 name when flagged) and the
// request reads that; the results of an encrypted file are decrypted on first access. A routine waits on a
// HotWWW like on any wait object:
//
//     auto www = std::make_shared<HotWWW>("Config/a.pbd");
//     co_await WaitFor(www);
//     if (www->error().empty()) Use(www->bytes());
//
// Mapped locations are cached until the index is dropped.

#include "common/resources/level_version_data.h"
#include "engine/routine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class AssetBundle;
class Texture2D;
class WebRequest;

class HotWWW : public Waitable {
public:
    static constexpr char trimChar[] = {'/', '\\'};

    explicit HotWWW(std::string url);
    ~HotWWW() override;
    HotWWW(const HotWWW&) = delete;
    HotWWW& operator=(const HotWWW&) = delete;

    // The location a logical path is read from.
    static std::string NewURl(const std::string& url);
    // Forgets every mapped location and remembered entry.
    static void ForgetMappings();

    const std::string& url() const { return m_url; }
    // Results; empty (null) while the request runs or when it failed. A failed decryption throws CryptoError.
    const std::vector<uint8_t>& bytes();
    std::shared_ptr<AssetBundle> assetBundle();
    std::shared_ptr<Texture2D> texture();
    std::shared_ptr<Texture2D> textureNonReadable();
    const std::string& text();

    const std::string& error() const;
    bool isDone() const;
    float progress() const;
    bool keepWaiting() const override;
    void Dispose();

    static std::map<std::string, std::string> dicUrlOrNewUrl;
    static std::map<std::string, VersionEntry> dicUrlOrVersionData;

private:
    bool Encrypted() const;
    std::shared_ptr<Texture2D> DecodeTexture();

    std::shared_ptr<WebRequest> m_www;
    std::string m_url;
    std::vector<uint8_t> m_bytes;
    bool bytesReady_ = false;
    std::shared_ptr<AssetBundle> m_assetBundle;
    std::shared_ptr<Texture2D> m_texture, m_textureNonReadable;
    std::string m_text;
    bool textReady_ = false;
};

} // namespace garrison
