#include "common/resources/hot_www.h"

#include "common/resources/hot_data_context.h"
#include "common/resources/reflected_constant.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/asset_bundle.h"
#include "engine/platform/web_request.h"
#include "engine/reflect.h"
#include "engine/render/texture.h"

#include <algorithm>

namespace garrison {

std::map<std::string, std::string> HotWWW::dicUrlOrNewUrl;
std::map<std::string, VersionEntry> HotWWW::dicUrlOrVersionData;

namespace {

// Locations derived from one list must not outlive it.
const bool kForgetsWithIndex = [] {
    HotDataContext::OnDropped(&HotWWW::ForgetMappings);
    return true;
}();

bool Contains(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

} // namespace

std::string HotWWW::NewURl(const std::string& url) {
    if (auto cached = dicUrlOrNewUrl.find(url); cached != dicUrlOrNewUrl.end()) return cached->second;

    std::string path = url.substr(std::min(url.size(), url.find_first_not_of("/\\")));
    std::replace(path.begin(), path.end(), '\\', '/');

    std::string location;
    auto& list = HotDataContext::Instance()->LevelVersionDic();
    if (auto listed = list.find(path); listed != list.end()) {
        dicUrlOrVersionData[url] = listed->second;
        LevelVersionData& entry = *listed->second;
        // The file is where the version check stored it. The index refuses names that leave the hot folder;
        // this checks again, as every join of a listed name does.
        auto stored = HotDataContext::StoredName(entry.RealName());
        if (!stored) {
            Log::Error("hot file \"{}\" (md5 \"{}\") leaves the hot folder", entry.name, entry.md5);
            dicUrlOrVersionData.erase(url);
            return {};
        }
        location = HotDataContext::wwwReadPath() + "/" + *stored;
    } else if (HotDataContext::IsHotUpdate) {
        return path;
    } else if (Contains(path, Application::streamingAssetsPath()) || Contains(path, "HTTP") || Contains(path, "http")) {
        location = path;
    } else {
        location = HotDataContext::streamingReadPath() + "/" + path;
    }
    dicUrlOrNewUrl[url] = location;
    return location;
}

void HotWWW::ForgetMappings() {
    dicUrlOrNewUrl.clear();
    dicUrlOrVersionData.clear();
}

HotWWW::HotWWW(std::string url) : m_url(std::move(url)) {
    m_www = WebRequest::Get(NewURl(m_url));
    m_www->Send();
}

HotWWW::~HotWWW() = default;

bool HotWWW::Encrypted() const {
    auto entry = dicUrlOrVersionData.find(m_url);
    return entry != dicUrlOrVersionData.end() && entry->second->IsUseEncryption;
}

const std::vector<uint8_t>& HotWWW::bytes() {
    static const std::vector<uint8_t> kNone;
    if (!m_www || !m_www->isDone() || !m_www->error().empty()) return kNone;
    if (!bytesReady_) {
        m_bytes = Encrypted() ? HotDataContext::DecryptBytes(m_www->bytes()) : m_www->bytes();
        bytesReady_ = true;
    }
    return m_bytes;
}

std::shared_ptr<AssetBundle> HotWWW::assetBundle() {
    if (!m_assetBundle && !bytes().empty()) m_assetBundle = AssetBundle::LoadFromMemory(bytes(), m_url);
    return m_assetBundle;
}

std::shared_ptr<Texture2D> HotWWW::DecodeTexture() {
    if (bytes().empty()) return nullptr;
    auto texture = std::make_shared<Texture2D>(2, 2);
    if (!texture->LoadImage(bytes())) return nullptr;
    return texture;
}

std::shared_ptr<Texture2D> HotWWW::texture() {
    if (!m_texture) m_texture = DecodeTexture();
    return m_texture;
}

// Textures here always keep their pixels in memory, so the non-readable one differs only in being its own copy.
std::shared_ptr<Texture2D> HotWWW::textureNonReadable() {
    if (!m_textureNonReadable) m_textureNonReadable = DecodeTexture();
    return m_textureNonReadable;
}

const std::string& HotWWW::text() {
    if (!textReady_ && m_www && m_www->isDone()) {
        const auto& b = bytes();
        m_text.assign(b.begin(), b.end());
        textReady_ = true;
    }
    return m_text;
}

const std::string& HotWWW::error() const {
    static const std::string kDisposed = "Request aborted";
    return m_www ? m_www->error() : kDisposed;
}

bool HotWWW::isDone() const {
    return !m_www || m_www->isDone();
}
float HotWWW::progress() const {
    return m_www ? m_www->downloadProgress() : 1.0f;
}
bool HotWWW::keepWaiting() const {
    return !isDone();
}

void HotWWW::Dispose() {
    if (m_www) m_www->Dispose();
}

GARRISON_REFLECT(HotWWW) {
    r.Constructor<std::string>();
    ReflectConstant(r, "trimChar",
                    [] { return std::vector<char>(std::begin(HotWWW::trimChar), std::end(HotWWW::trimChar)); });
    r.StaticField("dicUrlOrNewUrl", &HotWWW::dicUrlOrNewUrl);
    r.StaticField("dicUrlOrVersionData", &HotWWW::dicUrlOrVersionData);
    r.Static("NewURl", &HotWWW::NewURl);
    r.Static("ForgetMappings", &HotWWW::ForgetMappings);
    r.Property("url", [](HotWWW& w) { return w.url(); });
    r.Property("bytes", [](HotWWW& w) { return w.bytes(); });
    r.Property("assetBundle", [](HotWWW& w) { return w.assetBundle(); });
    r.Property("texture", [](HotWWW& w) { return w.texture(); });
    r.Property("textureNonReadable", [](HotWWW& w) { return w.textureNonReadable(); });
    r.Property("text", [](HotWWW& w) { return w.text(); });
    r.Property("error", [](HotWWW& w) { return w.error(); });
    r.Property("isDone", [](HotWWW& w) { return w.isDone(); });
    r.Property("progress", [](HotWWW& w) { return w.progress(); });
    r.Property("keepWaiting", [](HotWWW& w) { return w.keepWaiting(); });
    r.Method("Dispose", &HotWWW::Dispose);
}

} // namespace garrison
