#pragma once
// LevelVersion: the one version check of a start. It compares the resource server's LevelVersion.xml with the
// local copy in the writable hot folder, installs the whole-package archive while that has never succeeded,
// downloads every file whose md5 differs and rewrites the local list as it goes. The launcher waits on it:
//
//     auto check = std::make_shared<LevelVersion>(resourceUrl, std::make_shared<LevelMutual>(), 20.0f);
//     co_await WaitFor(check);
//
// Invariants of the hot folder, whatever moment the process is killed at:
// - every file is written beside its place (in the working folder ".writing") and renamed into it, so no file
//   is ever half-written under its real name;
// - the local list names only files that are present with its md5: it is saved after the files it names have
//   been flushed, and before the download loop it is saved without the entries about to be replaced;
// - names from the server's list and the archive are joined to the hot folder only when they stay inside it
//   and do not name the list, the archive or the working folder; others are logged and skipped. A name is
//   stored, fetched and read back in one form (HotDataContext::StoredName), so "/a\b" is the file a/b.
//   Entries are keyed by their names as written; of two names for one stored file the first is kept.
// So the list always parses, and the next start downloads what is still missing.
//
// The routines run on the scene object "LevelVersionBehaviour", which the check destroys when it is done and
// its destructor destroys otherwise. Main thread only.

#include "common/resources/level_version_data.h"
#include "engine/component.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"
#include "launch/level_mutual.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace garrison {

// Hosts the version check's routines; runs `onDestroy` when its scene object goes.
class LevelVersionBehaviour : public Behaviour {
public:
    static constexpr const char* kObjectName = "LevelVersionBehaviour";
    std::vector<std::function<void()>> onDestroy;
    void OnDestroy() override;
};

using VersionMap = OrderedMap<std::string, VersionEntry>;
struct PackageUnpacking;

class LevelVersion : public Waitable {
public:
    static constexpr const char* kListFile = "LevelVersion.xml";
    static constexpr const char* kAppVersion = "appversion";        // list entry, archive name and setting
    static constexpr const char* kAppVersionMd5 = "appversion_md5"; // setting
    static constexpr const char* kWorkingFolder = ".writing";       // inside the hot folder
    static constexpr int sizeSaveVerFile = 1024;                    // KB downloaded between two list saves
    // Failed fetches of one file that end the update, and fruitless attempts at the archive that give it up.
    static constexpr int kFailuresInARow = 5;

    // Throws std::invalid_argument("ILevelMutual:mutual is Null") without a mutual; otherwise starts Start on
    // a new scene object "LevelVersionBehaviour".
    LevelVersion(std::string webUrl, std::shared_ptr<ILevelMutual> mutual, float downSizeLimitTips);
    ~LevelVersion() override;
    LevelVersion(const LevelVersion&) = delete;
    LevelVersion& operator=(const LevelVersion&) = delete;

    bool keepWaiting() const override { return m_keepWaiting; }

    float downSizeLimitTips = 20; // MB
    bool m_keepWaiting = true;
    VersionMap localVerDataDic;
    VersionMap netVerDataDic;
    std::vector<VersionEntry> downVerDataList; // in server-list order
    std::string levelVersionXML;               // the local list being rewritten, without its closing line
    std::string netVersion;
    std::string webUrl;
    std::shared_ptr<ILevelMutual> mutual;
    Handle<LevelVersionBehaviour> behaviour;

    Routine Start();
    Routine OnStreamingCopyToPersistent();
    Routine DownLevelVersionXml();
    Routine LoadLocalVersionXml();
    Routine DownDeCompressionPackage();
    Routine CheckVersion();
    Routine DownUpdateVersion();

    // Entries by name, in file order. Throws std::runtime_error for text that is not a list (malformed XML, a
    // "level" without one of its attributes or with a size that is not a number). Entries whose stored name
    // would leave the hot folder or land on a reserved name are logged and left out; a repeated name keeps
    // the first.
    static VersionMap XmlToVerDictionary(const std::string& xml);
    static void AddLevelVersion(std::string& builder, LevelVersionData& entry);
    // Flushes the files written so far, then replaces the local list with levelVersionXML + "</levelversion>".
    // False, logged, when that could not be written.
    bool SaveLevelVersion();
    static float GetNeedDownSize(const std::vector<VersionEntry>& list);
    // A whole list of the entries, "appversion" first.
    static std::string ListTextOf(const VersionMap& entries);
    // Writes the list text as the local list; false (logged) when it fails.
    static bool WriteList(const std::string& text);

    // The absolute place of a listed file: the hot folder joined with HotDataContext::StoredName, where the
    // index looks for it. Nothing for a name that leaves the hot folder or that names the list, the archive
    // or the working folder.
    static std::optional<std::string> StoredPath(const std::string& realName);
    // Writes `bytes` beside `path` and renames them into place (directories created). False, with the
    // reason in `error`, when any step fails; nothing is left under `path` then but what was there before.
    static bool WriteBeside(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

private:
    // The server's address of a listed file: webUrl + "/" + its stored name, percent-escaped.
    std::string FileAddress(const std::string& realName) const;
    // Ends the check with an error box: nothing after it runs.
    void Stop(ErrorCode code, std::string message);
    // SaveLevelVersion, or the error box when the list cannot be written.
    bool SaveOrStop();
    bool ServerVersionIsOlder() const;
    // Reads the archive's list (its first entry) into `install`; throws when it is not a list.
    void ReadPackageList(PackageUnpacking& install, const std::vector<uint8_t>& bytes);
    // Rewrites the local list file without the entries whose files the archive is about to replace.
    bool ForgetFilesTheArchiveReplaces(const VersionMap& packageList);
    // One archive entry after the list: installed (and noted in install.listed) when the archive's list and the
    // server's agree on it and its bytes match; true when the file was written, false when it is skipped or
    // already in place.
    bool InstallPackageEntry(PackageUnpacking& install, const std::string& name, const std::vector<uint8_t>& bytes);
    static bool FlushHotFolder(std::string& error);
    bool LocalListExists() const;
    // Reads a local list's text into localVerDataDic; false, logged, when it does not parse.
    bool ReadLocalList(const std::string& text);

    bool stopped_ = false; // an error box is up: nothing more runs
    bool dropped_ = false; // the local list names files the server no longer lists
};

} // namespace garrison
