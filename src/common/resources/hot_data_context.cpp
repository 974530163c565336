/*
 * Turns the installed LevelVersion.xml into an in-memory index that tells which listed file holds
 * a scene, a resource or a resource folder. Construction reads the list, leaves out entries whose
 * paths lead out of the hot folder, then derives the scene map and the two resource maps, all
 * sharing the same entry objects. Instance() builds this on demand, and SetInstance() replaces it
 * and runs the registered listeners. The static helpers need no instance: they parse lists,
 * decrypt files, check paths and read the copy shipped with the application.
 */
#include "common/resources/hot_data_context.h"

#include "common/resources/aes_crypto.h"
#include "common/resources/reflected_constant.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/reflect.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

namespace garrison {

// While this is off, wwwReadPath() answers with the shipped folder.
bool HotDataContext::IsHotUpdate = false;
std::shared_ptr<HotDataContext> HotDataContext::_instance;

namespace {

constexpr const char* kListFile = "LevelVersion.xml";

// The list is a function-local static, so it exists by the time of the first registration, even
// one made while other globals are still being initialised. Nothing removes a listener once it is
// added.
std::vector<std::function<void()>>& DropListeners() {
    static std::vector<std::function<void()>> listeners;
    return listeners;
}

std::string Trim(std::string_view text) {
    size_t first = 0, last = text.size();
    // The cast matters: std::isspace is undefined for negative values, which plain char can give
    // for UTF-8 bytes.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return std::string(text.substr(first, last - first));
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string StripLeadingSeparators(const std::string& text) {
    size_t first = text.find_first_not_of("/\\");
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string FilePart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The search resumes at the point of removal, so repeated occurrences go too. `what` must not be
// empty: an empty match erases nothing and the loop would not end.
void EraseAll(std::string& text, std::string_view what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

// Case does not matter, so "True" is accepted, but "1", "yes" and an empty value throw.
bool ParseFlag(const std::string& text, const char* attribute) {
    std::string value = Lower(text);
    if (value == "true") return true;
    if (value == "false") return false;
    throw std::runtime_error(fmt::format("LevelVersion.xml: attribute {} is not a boolean: \"{}\"", attribute, text));
}

int ParseSize(const std::string& text) {
    try {
        size_t used = 0;
        int value = std::stoi(text, &used);
        // std::stoi stops at the first character that is not a digit, so "12kb" yields 12 with
        // `used` at 2 of 4 and is refused. An overflowing number throws inside the try and ends in
        // the same error below.
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw std::runtime_error(fmt::format("LevelVersion.xml: sizeKB is not a number: \"{}\"", text));
}

// Every attribute of a "level" element is required.
std::string Attribute(const pugi::xml_node& level, const char* name) {
    pugi::xml_attribute attribute = level.attribute(name);
    if (!attribute) throw std::runtime_error(fmt::format("LevelVersion.xml: a level element has no {}", name));
    return Trim(attribute.value());
}

VersionEntry ReadEntry(const pugi::xml_node& level) {
    auto entry = std::make_shared<LevelVersionData>();
    entry->name = Attribute(level, "name");
    entry->md5 = Attribute(level, "md5");
    entry->size = ParseSize(Attribute(level, "sizeKB"));
    entry->IsUseEncryption = ParseFlag(Attribute(level, "IsUseEncryption"), "IsUseEncryption");
    entry->IsMd5Name = ParseFlag(Attribute(level, "IsMd5Name"), "IsMd5Name");
    // The version is the element's text, not an attribute; an element without text gets an empty
    // version instead of an error.
    entry->version = Trim(level.text().get());
    return entry;
}

// The caller owns `doc` and must keep it alive while it walks the result, because pugixml nodes
// are only handles into their document.
pugi::xml_node ParseRoot(pugi::xml_document& doc, const std::string& text) {
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (!result) throw std::runtime_error(fmt::format("LevelVersion.xml is malformed: {}", result.description()));
    return doc.document_element();
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload keeps a failed file query from throwing. An existing but empty file
    // still gives an empty vector, so callers can tell it from a missing one.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// ---- instance and folders

const std::shared_ptr<HotDataContext>& HotDataContext::Instance() {
    // A malformed list makes the constructor throw; `_instance` then stays null and the next call
    // tries again. The result refers to the shared slot itself, so copy the pointer to keep an
    // index across SetInstance().
    if (!_instance) _instance = std::make_shared<HotDataContext>();
    return _instance;
}

void HotDataContext::SetInstance(std::shared_ptr<HotDataContext> context) {
    // The new value is in place before the listeners run, so one that calls Instance() gets the
    // new index, not the old. They run on each call, whether the new value is null or not. A
    // listener must not call OnDropped(), which could reallocate the vector being walked.
    _instance = std::move(context);
    for (const auto& forget : DropListeners())
        forget();
}

void HotDataContext::OnDropped(std::function<void()> forget) {
    DropListeners().push_back(std::move(forget));
}

const std::string& HotDataContext::streamingReadPath() {
    // Computed on the first call and then kept, so the application paths must be final before
    // anyone asks.
    static const std::string path = fmt::format("{}/{}", Application::streamingAssetsPath(), HotDirector);
    return path;
}

const std::string& HotDataContext::wwwPersistentReadPath() {
    static const std::string path =
        fmt::format("file:///{}/{}", StripLeadingSeparators(Application::persistentDataPath()), HotDirector);
    return path;
}

const std::string& HotDataContext::wwwReadPath() {
    return IsHotUpdate ? wwwPersistentReadPath() : streamingReadPath();
}

const std::string& HotDataContext::FileReadPath() {
    static std::string path;
    // Ends in a slash, unlike the two folders above, so a file name can be appended directly.
    if (path.empty()) path = fmt::format("{}/{}/", Application::persistentDataPath(), HotDirector);
    return path;
}

// ---- the index

HotDataContext::HotDataContext() {
    // The list must come first, since both index builders walk m_LevelVersionDic.
    ReadList();
    BuildSceneIndex();
    BuildResourceIndexes();
}

OrderedMap<std::string, VersionEntry>& HotDataContext::LevelVersionDic() {
    if (!listRead_) ReadList();
    return m_LevelVersionDic;
}

std::map<std::string, VersionEntry>& HotDataContext::dicSceneNameAndVerData() {
    return m_dicSceneNameAndVerData;
}

void HotDataContext::ReadList() {
    // Set before the read, so a missing list counts as read and simply leaves the index empty.
    listRead_ = true;
    auto bytes = ReadFile(FileReadPath() + kListFile);
    if (!bytes) return;
    for (auto& [key, entry] : ParseVersionXML(std::string(bytes->begin(), bytes->end()))) {
        // A name or md5 that leads out of the hot folder would make every later join unsafe.
        if (!StoredName(entry->name) || !StoredName(entry->RealName())) {
            Log::Error("LevelVersion.xml: entry \"{}\" (md5 \"{}\") leaves the hot folder and is ignored", entry->name,
                       entry->md5);
            continue;
        }
        m_LevelVersionDic[key] = entry;
    }
}

void HotDataContext::BuildSceneIndex() {
    const std::string suffix = sceneExten;
    for (const auto& [key, entry] : m_LevelVersionDic) {
        const std::string& name = entry->name;
        // The length test has to come first: for a name shorter than the suffix the unsigned
        // subtraction would wrap round.
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string file = FilePart(name.substr(0, name.size() - suffix.size()));
        size_t dot = file.find_last_of('.');
        // The key is what follows the last dot once suffix and folders are gone:
        // "Assetbundles/Scenes/assets.scenes.battle_scene.ab" becomes "assets.scenes.battle" and
        // then "battle". If two entries end in the same key, the later one in the list wins.
        m_dicSceneNameAndVerData[dot == std::string::npos ? file : file.substr(dot + 1)] = entry;
    }
}

// Files each resource bundle under two keys, and both maps hold lists because several bundles can
// share a key. Take "Assetbundles/Resources/assets.resources.hotupdate.icons.hero_png.ab": without
// folders and marker it is "hotupdate.icons.hero_png.ab", which gives the prefix key
// "hotupdate.icons.hero" and the folder key "hotupdate.icons".
void HotDataContext::BuildResourceIndexes() {
    const std::string marker = fmt::format("{}/{}/{}", Assetbundles, ResourcesDirector, resourcesAbName);
    for (const auto& [key, entry] : m_LevelVersionDic) {
        if (entry->name.find(marker) == std::string::npos) continue;
        std::string file = FilePart(entry->name);
        EraseAll(file, resourcesAbName);

        // Cutting at the last underscore keeps earlier ones, so "a_b_png.ab" gives "a_b". A name
        // without an underscore is used whole, extension included.
        size_t underscore = file.find_last_of('_');
        dicResourcesAbPrefixContains[underscore == std::string::npos ? file : file.substr(0, underscore)].push_back(
            entry);

        // Only the trailing extension goes: a folder such as "icons.abc" keeps its name.
        std::string folder = file;
        size_t extension = folder.find_last_of('.');
        if (extension != std::string::npos) folder.erase(extension);
        size_t dot = folder.find_last_of('.');
        // A bundle with no folder part is filed under the empty key.
        dicResourcesList[dot == std::string::npos ? std::string() : folder.substr(0, dot)].push_back(entry);
    }
}

VersionEntry HotDataContext::GetSceneVerData(const std::string& sceneName) {
    // Only the request is lower-cased; keys keep the spelling of the list.
    auto found = m_dicSceneNameAndVerData.find(Lower(sceneName));
    return found == m_dicSceneNameAndVerData.end() ? nullptr : found->second;
}

std::vector<VersionEntry> HotDataContext::ResouscesAbPrefixContains(const std::string& prefixName) const {
    auto found = dicResourcesAbPrefixContains.find(prefixName);
    return found == dicResourcesAbPrefixContains.end() ? std::vector<VersionEntry>{} : found->second;
}

const std::vector<VersionEntry>* HotDataContext::ResourcesDirectorData(const std::string& resAbName) const {
    auto found = dicResourcesList.find(resAbName);
    // The pointer leads into this instance's map, so it must not be used after the instance is
    // gone.
    return found == dicResourcesList.end() ? nullptr : &found->second;
}

// ---- reading lists

OrderedMap<std::string, VersionEntry> HotDataContext::ParseVersionXML(const std::string& text) {
    pugi::xml_document doc;
    OrderedMap<std::string, VersionEntry> entries;
    for (pugi::xml_node level : ParseRoot(doc, text).children("level")) {
        VersionEntry entry = ReadEntry(level);
        // The key loses its leading separators while entry->name keeps them. When a name is listed
        // twice, the later element replaces the earlier one.
        entries[StripLeadingSeparators(entry->name)] = entry;
    }
    return entries;
}

std::vector<VersionEntry> HotDataContext::GetVersionData(const std::string& text,
                                                         const std::vector<std::string>& fileName) {
    pugi::xml_document doc;
    std::vector<VersionEntry> slots(fileName.size());
    size_t filled = 0;
    for (pugi::xml_node level : ParseRoot(doc, text).children("level")) {
        // Stops as soon as each slot is filled; with no names requested that is at once.
        if (filled == fileName.size()) break;
        std::string name = Trim(level.attribute("name").value());
        for (size_t i = 0; i < fileName.size(); ++i) {
            // Names must match exactly, leading separators included. The first matching element
            // keeps the slot, unlike in ParseVersionXML(), and a name requested twice fills both
            // slots. Elements that match nothing are not parsed, so a bad attribute in them goes
            // unnoticed.
            if (slots[i] || fileName[i] != name) continue;
            slots[i] = ReadEntry(level);
            ++filled;
        }
    }
    return slots;
}

std::vector<uint8_t> HotDataContext::DecryptBytes(const std::vector<uint8_t>& bytes) {
    // Without this test the iterators below would point before the start of the buffer. A 48-byte
    // file splits into 32 bytes of ciphertext and 16 of key.
    if (bytes.size() < static_cast<size_t>(keyLength))
        throw CryptoError("encrypted file is shorter than its 16-byte key");
    std::vector<uint8_t> key(bytes.end() - keyLength, bytes.end());
    std::vector<uint8_t> cipher(bytes.begin(), bytes.end() - keyLength);
    return AESCrypto::Decrypt(cipher, key, key);
}

std::optional<std::vector<uint8_t>> HotDataContext::LoadStreamingByte(const std::string& hotPath) {
    const std::string root = fmt::format("{}/{}", Application::streamingAssetsPath(), HotDirector);
    // A file stored under the requested name itself is returned as it is; the shipped list is
    // consulted only when there is none.
    if (auto direct = JoinInside(root, StripLeadingSeparators(hotPath)))
        if (auto bytes = ReadFile(*direct)) return bytes;

    auto list = ReadFile(root + "/" + kListFile);
    if (!list) return std::nullopt;
    // One name is requested, so slot 0 exists and is null when the list lacks it.
    VersionEntry entry = GetVersionData(std::string(list->begin(), list->end()), {hotPath})[0];
    if (!entry) return std::nullopt;

    std::string folder = streamingReadPath();
    if (folder.rfind("file:///", 0) == 0) folder.erase(0, 8);
    // This list was parsed here and did not pass through ReadList(), so its stored name has to be
    // checked again before the join.
    auto stored = StoredName(entry->RealName());
    if (!stored) {
        Log::Error("LevelVersion.xml: entry \"{}\" (md5 \"{}\") leaves the hot folder and is ignored", entry->name,
                   entry->md5);
        return std::nullopt;
    }
    auto bytes = ReadFile(folder + "/" + *stored);
    if (!bytes) return std::nullopt;
    if (entry->IsUseEncryption) return DecryptBytes(*bytes);
    return bytes;
}

// ---- keeping joins inside the hot folder

std::string HotDataContext::TrimSeparators(const std::string& path) {
    return StripLeadingSeparators(path);
}

bool HotDataContext::IsInsidePath(const std::string& relative) {
    if (relative.empty() || relative.find('\0') != std::string::npos || relative.find(':') != std::string::npos)
        return false;
    if (relative.front() == '/' || relative.front() == '\\') return false;
    size_t start = 0;
    // The loop runs up to and including size() so that a trailing separator shows up as an empty
    // last part: "a/" is refused, while the empty part inside "a//b" is allowed.
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos) end = relative.size();
        std::string_view part(relative.data() + start, end - start);
        // Any ".." part is refused, even in "a/b/../c", which would stay inside. Only the exact
        // part counts, so "..b" passes.
        if (part == ".." || (part.empty() && end == relative.size())) return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> HotDataContext::StoredName(const std::string& name) {
    std::string relative = StripLeadingSeparators(name);
    if (!IsInsidePath(relative)) return std::nullopt;
    std::string stored;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos) end = relative.size();
        std::string_view part(relative.data() + start, end - start);
        // Rebuilds the name from its useful parts: "\a\.\b//c.ab" becomes "a/b/c.ab". A name made
        // only of dots and separators, such as "./.", leaves nothing and is refused below.
        if (!part.empty() && part != ".") {
            if (!stored.empty()) stored += '/';
            stored += part;
        }
        start = end + 1;
    }
    if (stored.empty()) return std::nullopt;
    return stored;
}

std::optional<std::string> HotDataContext::JoinInside(const std::string& folder, const std::string& relative) {
    if (!IsInsidePath(relative)) return std::nullopt;
    // The relative path is joined unchanged, without the clean-up StoredName() does. Leading
    // separators are refused, so callers strip them first.
    return folder + "/" + relative;
}

// Members that answer null where C++ has an empty optional give a Value; the declared result keeps their type.
GARRISON_REFLECT(HotDataContext) {
    using C = HotDataContext;
    r.Constructor<>();
    ReflectConstant(r, "keyLength", [] { return C::keyLength; });
    ReflectConstant(r, "HotDirector", [] { return std::string(C::HotDirector); });
    ReflectConstant(r, "Assetbundles", [] { return std::string(C::Assetbundles); });
    ReflectConstant(r, "ResourcesDirector", [] { return std::string(C::ResourcesDirector); });
    ReflectConstant(r, "ScenesDirector", [] { return std::string(C::ScenesDirector); });
    ReflectConstant(r, "OhtersDirector", [] { return std::string(C::OhtersDirector); });
    ReflectConstant(r, "resourcesAbName", [] { return std::string(C::resourcesAbName); });
    ReflectConstant(r, "sceneExten", [] { return std::string(C::sceneExten); });
    // The setter goes through SetInstance(), so assigning by name also runs the drop listeners.
    r.StaticProperty(
        "Instance", [] { return C::Instance(); }, [](std::shared_ptr<C> value) { C::SetInstance(std::move(value)); });
    r.StaticProperty("HasInstance", [] { return C::HasInstance(); });
    r.StaticField("IsHotUpdate", &C::IsHotUpdate);
    r.StaticProperty("streamingReadPath", [] { return C::streamingReadPath(); });
    r.StaticProperty("wwwPersistentReadPath", [] { return C::wwwPersistentReadPath(); });
    r.StaticProperty("wwwReadPath", [] { return C::wwwReadPath(); });
    r.StaticProperty("FileReadPath", [] { return C::FileReadPath(); });
    r.Field("m_LevelVersionDic", &C::m_LevelVersionDic);
    r.Field("m_dicSceneNameAndVerData", &C::m_dicSceneNameAndVerData);
    r.Field("dicResourcesAbPrefixContains", &C::dicResourcesAbPrefixContains);
    r.Field("dicResourcesList", &C::dicResourcesList);
    r.Property("LevelVersionDic", &C::LevelVersionDic); // live views, like every map reached by name
    r.Property("dicSceneNameAndVerData", &C::dicSceneNameAndVerData);
    r.Method("GetSceneVerData", &C::GetSceneVerData);
    r.Method("ResouscesAbPrefixContains", &C::ResouscesAbPrefixContains);
    r.Method("ResourcesDirectorData", [](C& c, std::string name) {
         const auto* list = c.ResourcesDirectorData(name);
         return list ? ToValue(*list) : Value::Null(TypeOf<std::vector<VersionEntry>>());
     }).result = &TypeOf<std::vector<VersionEntry>>();
    r.Static("ParseVersionXML", &C::ParseVersionXML);
    r.Static("GetVersionData", &C::GetVersionData);
    r.Static("DecryptBytes", &C::DecryptBytes);
    r.Static("LoadStreamingByte", [](std::string path) {
         auto bytes = C::LoadStreamingByte(path);
         return bytes ? ToValue(*bytes) : Value::Null(TypeOf<std::vector<uint8_t>>());
     }).result = &TypeOf<std::vector<uint8_t>>();
    r.Static("OnDropped", &C::OnDropped);
    r.Static("JoinInside", [](std::string folder, std::string relative) {
         auto joined = C::JoinInside(folder, relative);
         return joined ? ToValue(*joined) : Value::Null(TypeOf<std::string>());
     }).result = &TypeOf<std::string>();
    r.Static("IsInsidePath", &C::IsInsidePath);
    r.Static("TrimSeparators", &C::TrimSeparators);
}

} // namespace garrison
