/*
 * Keeps the settings in a map that is filled from the JSON file on first use. Getters and setters
 * reach it through Loaded, and changes mark it dirty. Save turns the map into text and replaces
 * the file, and an exit hook saves what is still dirty. Nothing here locks, so calls from
 * different threads must not overlap.
 */
#include "engine/platform/preferences.h"

#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/reflect.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace garrison {

namespace fs = std::filesystem;

namespace {

// File format: one JSON object, each key holding an object with one member named for its kind:
//     {"BJSoundVolume": {"float": 0.5}, "appversion": {"string": "1.2"}, "uid": {"int": 7}}
// Floats that JSON cannot hold (infinities, not-a-number) are written as text.
using Stored = std::variant<int, float, std::string>;

// A key in storedAs is also in values: the run reads the one, the file gets the other. Code that
// changes or removes a value must drop its storedAs entry too, or the old text would go on being
// written.
struct Store {
    std::string file; // empty: the default file in the data folder
    bool loaded = false;
    bool dirty = false;
    bool exitHook = false;
    std::map<std::string, Stored> values;
    std::map<std::string, std::string> storedAs; // the file's text for keys whose value stays in the run
};

// Never deleted, so the exit hook can still use it whatever order statics are destroyed in.
Store& S() {
    static Store* store = new Store();
    return *store;
}

// Empty when no file is set and there is no data folder; loading then starts with no settings and
// Save fails.
std::string FilePath() {
    if (!S().file.empty()) return S().file;
    const std::string& data = Application::persistentDataPath();
    return data.empty() ? std::string() : (fs::path(data) / "prefs.json").string();
}

// All or nothing: one bad entry throws, and the catch clears what was read before it, so the
// caller never sees half a file.
bool ReadStore(const std::string& path, std::map<std::string, Stored>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return true; // no file yet: an empty store
    std::stringstream text;
    text << in.rdbuf();
    try {
        nlohmann::json doc = nlohmann::json::parse(text.str());
        if (!doc.is_object()) throw std::runtime_error("the top level is not an object");
        for (auto& [key, entry] : doc.items()) {
            if (!entry.is_object() || entry.size() != 1) throw std::runtime_error("bad entry for key " + key);
            if (entry.contains("int") && entry["int"].is_number_integer()) {
                out[key] = entry["int"].get<int>();
            } else if (entry.contains("float") && entry["float"].is_number()) {
                // A whole number is accepted here too: {"float": 1} loads as 1.0f.
                out[key] = entry["float"].get<float>();
            } else if (entry.contains("float") && entry["float"].is_string()) {
                // Reads back the text WriteText makes for non-finite values, such as "inf" or
                // "nan". Text that is no number throws and rejects the file.
                out[key] = std::stof(entry["float"].get<std::string>());
            } else if (entry.contains("string") && entry["string"].is_string()) {
                out[key] = entry["string"].get<std::string>();
            } else {
                throw std::runtime_error("bad entry for key " + key);
            }
        }
        return true;
    } catch (const std::exception& e) {
        out.clear();
        Log::Error("settings file {} is unreadable, starting with no settings: {}", path, e.what());
        return false;
    }
}

std::string WriteText(const std::map<std::string, Stored>& values,
                      const std::map<std::string, std::string>& storedAs) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        // Checked before the value's kind, so the value meant only for this run does not reach the
        // file.
        if (auto stored = storedAs.find(key); stored != storedAs.end())
            doc[key] = {{"string", stored->second}};
        else if (const int* i = std::get_if<int>(&value))
            doc[key] = {{"int", *i}};
        else if (const float* f = std::get_if<float>(&value))
            doc[key] =
                std::isfinite(*f) ? nlohmann::json{{"float", *f}} : nlohmann::json{{"float", std::to_string(*f)}};
        else
            doc[key] = {{"string", std::get<std::string>(value)}};
    }
    return doc.dump(1);
}

// Writes beside the file, flushes to disk and renames over it, so a crash leaves the old or the new file.
bool WriteAtomically(const std::string& path, const std::string& text, std::string& why) {
    std::error_code ec;
    fs::path target(path);
    // The error is not looked at here: if the folder is still missing, the open below fails and
    // gives the reason.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    // O_EXCL refuses an existing name, which is why a leftover temporary file is removed first.
    // Mode 0600 limits the file to its owner, and the rename carries that over to the final name.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        // One write may take only part of the text: if 4096 of 10000 bytes go out, the next round
        // starts at 4096 with 5904 left. An interrupted call is simply repeated.
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        why = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // Must follow the flush; otherwise a crash could leave the new name on incomplete data. The
    // temporary file sits in the same folder, because a rename cannot cross file systems.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

Store& Loaded() {
    Store& s = S();
    if (!s.loaded) {
        // Set before reading, so an unreadable file is reported once and not on every access.
        s.loaded = true;
        s.values.clear();
        s.storedAs.clear();
        if (std::string path = FilePath(); !path.empty()) ReadStore(path, s.values);
        // Kept apart from loaded, which SetFile resets: reading a second file must not register
        // the hook again.
        if (!s.exitHook) {
            s.exitHook = true;
            // Changes the game did not save yet are kept when the run ends.
            std::atexit([] {
                if (S().dirty) PlayerPrefs::Save();
            });
        }
    }
    return s;
}

// The kind must match exactly: a key stored as int 7 gives GetFloat the fallback, not 7.0f.
template <class T>
T Get(const std::string& key, T fallback) {
    Store& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) return fallback;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : fallback;
}

void Set(const std::string& key, Stored value) {
    Store& s = Loaded();
    // Dropping the stored form changes the file's text even when the value stays the same, so it
    // marks the store dirty before the early return below.
    if (s.storedAs.erase(key) != 0) s.dirty = true;
    auto it = s.values.find(key);
    // An equal value of the same kind costs no write later. Int 1 and float 1.0f differ here, and
    // a not-a-number never equals itself, so setting one always marks the store dirty.
    if (it != s.values.end() && it->second == value) return;
    s.values[key] = std::move(value);
    s.dirty = true;
}

} // namespace

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}
void PlayerPrefs::SetStringStoredAs(const std::string& key, const std::string& value, const std::string& storedValue) {
    Store& s = Loaded();
    s.values[key] = value;
    s.storedAs[key] = storedValue;
    s.dirty = true;
}
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return Get<int>(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Set(key, value);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Get<float>(key, defaultValue);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Set(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    // True for a value of whichever kind, so a getter of another kind can still answer its
    // default.
    return Loaded().values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = Loaded();
    // Needs no dirty mark of its own: such a key is in values too, and the next line sets the
    // mark.
    s.storedAs.erase(key);
    if (s.values.erase(key) != 0) s.dirty = true;
}

// Changes only memory; the next Save writes an empty object over the file.
void PlayerPrefs::DeleteAll() {
    Store& s = Loaded();
    s.values.clear();
    s.storedAs.clear();
    s.dirty = true;
}

bool PlayerPrefs::Save() {
    Store& s = Loaded();
    if (!s.dirty) return true;
    std::string path = FilePath();
    if (path.empty()) {
        Log::Error("settings not saved: there is no data folder");
        return false;
    }
    std::string why;
    if (!WriteAtomically(path, WriteText(s.values, s.storedAs), why)) {
        Log::Error("cannot save settings to {}: {}", path, why);
        return false;
    }
    // Cleared only after the file is in place, so a failed save can be tried again by a later Save
    // or the exit hook.
    s.dirty = false;
    return true;
}

// An empty path goes back to the default file. The exit hook stays registered and will save to
// whichever file is set by then.
void PlayerPrefs::SetFile(const std::string& path) {
    S().file = path;
    S().loaded = false;
    S().dirty = false;
    S().values.clear();
    S().storedAs.clear();
}

std::string PlayerPrefs::File() {
    return FilePath();
}

// Each getter is registered once per argument count, because a function pointer does not carry
// default arguments. The lambda around Save drops its result.
GARRISON_REFLECT(PlayerPrefs) {
    r.Static("GetString", [](std::string key) { return PlayerPrefs::GetString(key); });
    r.Static("GetString", [](std::string key, std::string fallback) { return PlayerPrefs::GetString(key, fallback); });
    r.Static("SetString", &PlayerPrefs::SetString);
    r.Static("GetInt", [](std::string key) { return PlayerPrefs::GetInt(key); });
    r.Static("GetInt", [](std::string key, int fallback) { return PlayerPrefs::GetInt(key, fallback); });
    r.Static("SetInt", &PlayerPrefs::SetInt);
    r.Static("GetFloat", [](std::string key) { return PlayerPrefs::GetFloat(key); });
    r.Static("GetFloat", [](std::string key, float fallback) { return PlayerPrefs::GetFloat(key, fallback); });
    r.Static("SetFloat", &PlayerPrefs::SetFloat);
    r.Static("HasKey", &PlayerPrefs::HasKey);
    r.Static("DeleteKey", &PlayerPrefs::DeleteKey);
    r.Static("DeleteAll", &PlayerPrefs::DeleteAll);
    r.Static("Save", [] { PlayerPrefs::Save(); });
}

} // namespace garrison
