/*
 * Reads one language's column of the localization table into dicLanguage and answers text lookups
 * from it. A table arrives either through a direct LoadConfig call or, while isLoad is false,
 * through the first Get, which fetches the downloaded asset and passes its bytes to LoadConfig.
 * Texts are stored as written in the file; Get converts their line breaks on the way out.
 */
#include "common/language_mgr.h"

#include "common/hot_asset_source.h"
#include "engine/log.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"

#include <algorithm>
#include <string_view>

namespace garrison {

namespace {

constexpr const char* kDownloadedTable = "Localization";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Cuts the next line (without its "\n" or "\r\n") off the front of `rest`; false at the end of the text.
bool NextLine(std::string_view& rest, std::string_view& line) {
    if (rest.empty()) return false;
    size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Stripping the '\r' also makes a blank line of a "\r\n" file truly empty, which LoadConfig
    // needs to see the end of the table.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

// Gives at least one field, even for an empty line, and keeps empty fields in place so that column
// numbers stay right: "a,,b" has three. The fields are views into the line's buffer.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

} // namespace

std::string WithLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound on i + 1 lets a backslash at the very end pass through as it is, like one
        // before any character other than 'n'.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool LanguageMgr::LoadDownloadedTable() {
    Value asset = HotAssetSource::Load(kDownloadedTable);
    const TypeInfo& textType = ClassType<TextAsset>();
    // These failures leave isLoad false, so the next Get tries the load again.
    if (asset.IsVoid() || asset.IsNull() || !asset.Type()->IsA(textType)) return false;
    auto text = FromValue<std::shared_ptr<TextAsset>>(asset);
    if (!text || text->bytes.empty()) return false;
    LoadConfig(text->bytes);
    isLoad = true;
    return true;
}

std::string LanguageMgr::Get(const std::string& key) {
    if (!isLoad && !LoadDownloadedTable()) return key;
    auto found = dicLanguage.find(key);
    if (found == dicLanguage.end()) return key;
    // A key with an empty text is reported on each lookup and answered with the empty text, not
    // with the key.
    if (found->second.empty()) Log::Error("Localization {}值为空", key);
    return WithLineBreaks(found->second);
}

void LanguageMgr::LoadConfig(std::span<const uint8_t> bytes) {
    // Set before parsing, so a table without the wanted language still counts as loaded: Get then
    // answers with the keys and does not fetch the downloaded asset.
    isLoad = true;
    dicLanguage.clear();
    std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());

    std::string_view line;
    // On an empty file `line` stays empty, the header has one empty field, and the missing
    // language is logged below.
    NextLine(rest, line);
    std::vector<std::string_view> header = SplitFields(line);
    size_t column = 0;
    // Column 0 holds the keys, so 0 can stand for "not found". The first matching name wins, and
    // empty header names never match.
    for (size_t i = 1; i < header.size() && column == 0; ++i)
        if (!header[i].empty() && header[i] == language) column = i;
    if (column == 0) {
        Log::Error("选择语言中 本地化文件没有配置({})", language);
        return;
    }

    std::vector<std::string> duplicates;
    while (NextLine(rest, line) && !line.empty()) {
        std::vector<std::string_view> fields = SplitFields(line);
        // A row too short to reach the column is skipped, so its key counts as missing.
        if (fields.size() <= column) continue;
        std::string key(fields[0]);
        // emplace does not overwrite, so the first text of a repeated key stays. The key is noted
        // once however often it recurs, and logged after the table is read.
        if (!dicLanguage.emplace(key, std::string(fields[column])).second &&
            std::find(duplicates.begin(), duplicates.end(), key) == duplicates.end())
            duplicates.push_back(std::move(key));
    }
    for (const std::string& key : duplicates)
        Log::Error("Localization {} 重复!!!", key);
}

bool LanguageMgr::ContainsKey(const std::string& key) {
    return dicLanguage.contains(key);
}

GARRISON_REFLECT(LanguageMgr) {
    r.StaticField("language", &LanguageMgr::language);
    r.StaticField("isLoad", &LanguageMgr::isLoad);
    r.StaticField("dicLanguage", &LanguageMgr::dicLanguage);
    r.Static("Get", &LanguageMgr::Get);
    // LoadConfig has two overloads; the lambda fixes the parameter type for callers by name and
    // owns the bytes while they are parsed.
    r.Static("LoadConfig", [](std::vector<uint8_t> bytes) { LanguageMgr::LoadConfig(bytes); });
    r.Static("ContainsKey", &LanguageMgr::ContainsKey);
}

} // namespace garrison
