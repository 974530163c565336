#pragma once
// LanguageMgr: the localization table, text by key for the current language.
//
// The table is a comma-separated UTF-8 file (a byte-order mark is honoured) with no quoting: a header line
// whose column 0 is the key column and whose other columns are named by language, then one line per key, up
// to the first empty line. "\n" written as two characters in a text stands for a line break. The launcher
// clears `isLoad` after an update; the next Get then loads the downloaded "Localization" asset, and answers
// every key with itself for as long as that asset is not available. Main thread only.

#include "engine/ordered_map.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace garrison {

class LanguageMgr {
public:
    static inline std::string language = "China";
    static inline bool isLoad = false;
    // Key -> text, in the file's order; the game code reads it by name as a live map.
    static inline OrderedMap<std::string, std::string> dicLanguage;

    // The text for `key`; the key itself when the table has no such key or is not available.
    static std::string Get(const std::string& key);
    // Replaces the table with the file's texts for `language`; problems are logged, never thrown.
    static void LoadConfig(std::span<const uint8_t> bytes);
    static void LoadConfig(const std::vector<uint8_t>& bytes) { LoadConfig(std::span<const uint8_t>(bytes)); }
    // Whether the table holds `key`; never loads.
    static bool ContainsKey(const std::string& key);

private:
    static bool LoadDownloadedTable();
};

// A table text as Get answers it: "\n" written as two characters becomes a line break.
std::string WithLineBreaks(const std::string& text);

} // namespace garrison
