#pragma once
// PlayerPrefs: the game's key-value settings, kept in one file in the data folder.
//
// Values are ints, floats or strings; a key holds one kind at a time and a getter of another kind answers
// its default. Changes are written by Save (and at the end of the run); the file is replaced atomically and
// readable by its owner only. A file that cannot be read is logged, naming it, and the store starts empty;
// the file stays as it is until the next Save.

#include <string>

namespace garrison {

class PlayerPrefs {
public:
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    // As SetString, but the file gets `storedValue`: this run reads `value`, later runs `storedValue`. For a text
    // with a secret in it that must not outlive the run. A later change of the key drops the stored form.
    static void SetStringStoredAs(const std::string& key, const std::string& value, const std::string& storedValue);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store when it changed; false (after logging why) when the file could not be written.
    static bool Save();

    // The file: <persistentDataPath>/prefs.json unless set. Setting it drops unsaved changes and reads the
    // file on next use.
    static void SetFile(const std::string& path);
    static std::string File();
};

} // namespace garrison
