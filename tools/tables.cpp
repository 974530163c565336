/*
 * Turns a folder of JSON table sources into encoded files held in memory on the pack job. Each
 * source's file name picks a reflected record type, its text is checked for unknown members, then
 * mapped to an object and encoded. Failures are collected on the job rather than thrown: folder
 * and read problems in one list, bad content in another. A bad source is skipped and the loop goes
 * on, so one run can report several of them.
 */
#include "tables.h"

#include "files.h"

#include "battle/core/game_data.h"
#include "engine/json_mapping.h"
#include "engine/message_codec.h"
#include "engine/reflect.h"

#include <nlohmann/json.hpp>

namespace garrison::tool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMessageNamespace = "GameData";
constexpr std::string_view kSourceExtension = ".json";

// The mapper ignores JSON members a record does not have; a table source must not, or a misspelt field would
// silently become its default. The first unknown member as an error ("PBSkillList[2].Nmae: unknown field
// \"Nmae\" of GameData.PBSkillProperty"), or empty.
std::string UnknownMember(const JsonType& type, const nlohmann::json& json, const std::string& path) {
    // Walks the JSON and the type side by side, depth first, building the path on the way down:
    // "PBSkillList", then "PBSkillList[2]", then "PBSkillList[2].Nmae".
    switch (type.GetKind()) {
    case Kind::Record:
        // A value of the wrong shape counts as no unknown member; this walk judges names only, and
        // the mapping step works on the same text afterwards.
        if (!json.is_object()) return {};
        for (const auto& [key, value] : json.items()) {
            const std::string at = path.empty() ? key : path + "." + key;
            const JsonMember* member = type.FindMember(key);
            if (member == nullptr || member->type == nullptr)
                return at + ": unknown field \"" + key + "\" of " + type.Name();
            if (std::string inner = UnknownMember(*member->type, value, at); !inner.empty()) return inner;
        }
        return {};
    case Kind::List:
        if (!json.is_array()) return {};
        for (size_t i = 0; i < json.size(); ++i)
            if (std::string inner = UnknownMember(*type.Element(), json[i], path + "[" + std::to_string(i) + "]");
                !inner.empty())
                return inner;
        return {};
    default:
        return {};
    }
}

// The bytes of one table file, or a content error.
bool EncodeTable(PackJob& job, const std::string& origin, const std::string& table, const std::string& text,
                 std::vector<uint8_t>& bytes) {
    // Returns false so that a caller can record the error and fail in one statement.
    auto error = [&](const std::string& what) {
        job.contentErrors.push_back(origin + ": " + what);
        return false;
    };
    const TypeInfo* type = TypeInfo::Find(std::string(kMessageNamespace) + "." + table);
    if (type == nullptr || type->kind != Kind::Record)
        return error("no configuration message is named " + std::string(kMessageNamespace) + "." + table);
    try {
        const MessageType& message = MessageTypeOf(*type);
        const JsonType& json = JsonTypeOf(*type);
        nlohmann::json parsed = nlohmann::json::parse(text);
        if (!parsed.is_object()) return error("expected a JSON object of the message's fields");
        if (std::string unknown = UnknownMember(json, parsed, ""); !unknown.empty()) return error(unknown);
        // Maps from the text again; the parsed tree serves only the checks above.
        std::string encoded = EncodeMessage(message, JsonToObject(json, text));
        bytes.assign(encoded.begin(), encoded.end());
        return true;
    } catch (const nlohmann::json::exception& e) {
        // The JSON library's exceptions do not derive from std::runtime_error, so they need a
        // handler of their own.
        return error(e.what());
    } catch (const std::runtime_error& e) { // the mapper's and the codec's errors name the member
        return error(e.what());
    }
}

} // namespace

void EncodeTables(PackJob& job) {
    // An empty path means the job has no tables, which is not an error.
    if (job.tables.empty()) return;
    if (!fs::is_directory(job.tables)) {
        job.ioErrors.push_back(job.tables.string() + ": not a folder of tables");
        return;
    }
    for (const fs::path& relative : SortedFiles(job.tables)) {
        const std::string name = relative.generic_string();
        const std::string origin = "tables/" + name;
        // A nested "sub/Skill.json" is refused as well as a wrong extension.
        if (!EndsWith(name, kSourceExtension) || relative.has_parent_path()) {
            job.contentErrors.push_back(origin + ": a table source is TABLE.json, directly in the tables folder");
            continue;
        }
        auto text = ReadBytes(job.tables / relative);
        if (!text) {
            job.ioErrors.push_back(origin + ": cannot read");
            continue;
        }
        const std::string table = relative.stem().string();
        std::vector<uint8_t> bytes;
        // Appended only on success, so a refused source adds no table.
        if (EncodeTable(job, origin, table, std::string(text->begin(), text->end()), bytes))
            job.hotTables.emplace_back(TableFileName(table), std::move(bytes));
    }
}

} // namespace garrison::tool
