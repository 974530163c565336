#pragma once
// HotDataContext: the index of the installed hot files, built from the writable LevelVersion.xml.
//
// Besides the entries by name it keeps three look-ups: scenes by lower-case scene name, resource bundles by
// resource path ("prefix index", for single assets) and by resource folder ("folder index", for LoadAll).
// Every listed name is checked once, when the index is built, to stay inside the hot folder; an entry that
// would leave it is logged and treated as missing. Dropping the instance (after an update) also forgets what
// was derived from the old list elsewhere (see OnDropped).

#include "common/resources/level_version_data.h"
#include "engine/ordered_map.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace garrison {

class HotDataContext {
public:
    static constexpr int keyLength = 16; // the key trailer of an encrypted file
    static constexpr const char* HotDirector = "HotUpdate";
    static constexpr const char* Assetbundles = "Assetbundles";
    static constexpr const char* ResourcesDirector = "Resources";
    static constexpr const char* ScenesDirector = "Scenes";
    static constexpr const char* OhtersDirector = "Ohters";
    static constexpr const char* resourcesAbName = "assets.resources.";
    static constexpr const char* sceneExten = "_scene.ab";

    // Built on first use; SetInstance(nullptr) makes the next use read the list again.
    static const std::shared_ptr<HotDataContext>& Instance();
    static void SetInstance(std::shared_ptr<HotDataContext> context);
    static bool HasInstance() { return _instance != nullptr; }
    // Called whenever the instance is dropped, so that caches built from the old list go with it.
    static void OnDropped(std::function<void()> forget);

    static bool IsHotUpdate;

    static const std::string& streamingReadPath();     // <streaming assets>/HotUpdate
    static const std::string& wwwPersistentReadPath(); // file:///<data>/HotUpdate
    static const std::string& wwwReadPath();           // one of the two above, by IsHotUpdate
    static const std::string& FileReadPath();          // <data>/HotUpdate/

    // In the order of the file.
    OrderedMap<std::string, VersionEntry>& LevelVersionDic();
    std::map<std::string, VersionEntry>& dicSceneNameAndVerData();
    VersionEntry GetSceneVerData(const std::string& sceneName);
    // The prefix index's list for `prefixName`, or an empty list.
    std::vector<VersionEntry> ResouscesAbPrefixContains(const std::string& prefixName) const;
    // The folder index's list for `resAbName`; null when it has none.
    const std::vector<VersionEntry>* ResourcesDirectorData(const std::string& resAbName) const;

    // Every "level" element of a list, keyed by name without leading separators. Throws on malformed XML, a
    // missing attribute, a non-numeric "sizeKB" or a flag that is not a boolean.
    static OrderedMap<std::string, VersionEntry> ParseVersionXML(const std::string& text);
    // One slot per requested name, in their order; null where the list has no such entry.
    static std::vector<VersionEntry> GetVersionData(const std::string& text, const std::vector<std::string>& fileName);
    // Ciphertext followed by its 16-byte key (also the IV). Throws CryptoError on a bad file.
    static std::vector<uint8_t> DecryptBytes(const std::vector<uint8_t>& bytes);
    // A hot file from the read-only copy shipped with the application; null when anything is missing.
    static std::optional<std::vector<uint8_t>> LoadStreamingByte(const std::string& hotPath);

    // `relative` joined to `folder` when it is a relative path that stays inside it ('/' or '\' separators,
    // no "..", no drive or root, no NUL); nothing otherwise. Every join of a listed or requested name uses it.
    static std::optional<std::string> JoinInside(const std::string& folder, const std::string& relative);
    static bool IsInsidePath(const std::string& relative);
    // Where a listed name (or RealName) is stored, relative to the hot folder, and so the one form in which
    // the version check writes it, fetches it and every reader joins it: the leading '/' and '\' characters
    // are dropped, '\' is read as '/', "." and empty parts go. Nothing for a name that would leave the folder
    // (a "..", a drive or root, a NUL) or that names no file.
    static std::optional<std::string> StoredName(const std::string& name);
    // `path` without its leading '/' and '\' characters: listed names may carry them.
    static std::string TrimSeparators(const std::string& path);

    HotDataContext();

    OrderedMap<std::string, VersionEntry> m_LevelVersionDic;
    std::map<std::string, VersionEntry> m_dicSceneNameAndVerData;
    std::map<std::string, std::vector<VersionEntry>> dicResourcesAbPrefixContains;
    std::map<std::string, std::vector<VersionEntry>> dicResourcesList;

private:
    static std::shared_ptr<HotDataContext> _instance;
    bool listRead_ = false;
    void ReadList();
    void BuildSceneIndex();
    void BuildResourceIndexes();
};

} // namespace garrison
