// The list format of LevelVersion.xml and the safe writing of the hot folder.

#include "launch/level_version.h"

#include "common/resources/hot_data_context.h"
#include "common/resources/write_faults.h"
#include "engine/log.h"
#include "launch/launch_support.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace garrison {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string RequiredAttribute(const pugi::xml_node& node, const char* name) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) throw std::runtime_error(fmt::format("a level element has no {} attribute", name));
    return launch::Trimmed(attribute.value());
}

int SizeKB(const std::string& text) {
    try {
        size_t used = 0;
        int value = std::stoi(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw std::runtime_error(fmt::format("sizeKB \"{}\" is not a number", text));
}

bool Flag(const std::string& text) {
    std::string lower = Lower(text);
    if (lower == "true") return true;
    if (lower == "false") return false;
    throw std::runtime_error(fmt::format("flag \"{}\" is not True or False", text));
}

// The list is written as it is read, so that whatever a name holds it comes back the same; the names and
// versions a packer writes have nothing to escape and stay byte for byte as they are. Tabs and line breaks are
// written as character references, since a reader turns them into spaces inside an attribute (and a carriage
// return into a line break anywhere).
std::string XmlEscaped(const std::string& text) {
    if (text.find_first_of("&<>\"\t\n\r") == std::string::npos) return text;
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

VersionMap LevelVersion::XmlToVerDictionary(const std::string& xml) {
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) throw std::runtime_error(fmt::format("not a version list: {}", parsed.description()));
    pugi::xml_node root = document.document_element();
    if (!root) throw std::runtime_error("not a version list: no root element");

    VersionMap entries;
    std::set<std::string> storedNames;
    for (pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element) continue;
        std::string element = node.name();
        auto entry = std::make_shared<LevelVersionData>();
        if (element == kAppVersion) {
            entry->name = kAppVersion;
            if (pugi::xml_attribute size = node.attribute("sizeKB"); size && !launch::Trimmed(size.value()).empty())
                entry->size = SizeKB(launch::Trimmed(size.value()));
            if (pugi::xml_attribute md5 = node.attribute("md5")) entry->md5 = launch::Trimmed(md5.value());
            entry->version = launch::Trimmed(node.text().get());
        } else if (element == "level") {
            entry->name = RequiredAttribute(node, "name");
            entry->size = SizeKB(RequiredAttribute(node, "sizeKB"));
            entry->md5 = RequiredAttribute(node, "md5");
            entry->IsUseEncryption = Flag(RequiredAttribute(node, "IsUseEncryption"));
            entry->IsMd5Name = Flag(RequiredAttribute(node, "IsMd5Name"));
            entry->version = launch::Trimmed(node.text().get());
            if (!StoredPath(entry->name) || !StoredPath(entry->RealName())) {
                Log::Error("LevelVersion.xml: entry \"{}\" (md5 \"{}\") would be stored outside the hot files and "
                           "is skipped",
                           entry->name, entry->md5);
                continue;
            }
            // Names that differ only in their separators are one file to the index and on disk.
            if (!storedNames.insert(*HotDataContext::StoredName(entry->name)).second) {
                Log::Error("重复:{}", entry->name);
                continue;
            }
        } else {
            continue;
        }
        if (entries.contains(entry->name)) {
            Log::Error("重复:{}", entry->name);
            continue;
        }
        entries.emplace(entry->name, entry);
    }
    return entries;
}

void LevelVersion::AddLevelVersion(std::string& builder, LevelVersionData& entry) {
    if (entry.name == kAppVersion) {
        builder += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n";
        builder += fmt::format("<appversion name=\"appversion\">{}</appversion>\n", XmlEscaped(entry.version));
        return;
    }
    builder += fmt::format(R"(<level name="{}" sizeKB="{}" md5="{}" IsUseEncryption="{}" IsMd5Name="{}">{}</level>)",
                           XmlEscaped(entry.name), entry.size, XmlEscaped(entry.md5),
                           entry.IsUseEncryption ? "True" : "False", entry.IsMd5Name ? "True" : "False",
                           XmlEscaped(entry.version));
    builder += '\n';
}

std::string LevelVersion::ListTextOf(const VersionMap& entries) {
    std::string text;
    auto app = entries.find(kAppVersion);
    if (app != entries.end())
        AddLevelVersion(text, *app->second);
    else
        text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n";
    for (auto& [name, entry] : entries)
        if (name != kAppVersion) AddLevelVersion(text, *entry);
    return text + "</levelversion>";
}

bool LevelVersion::SaveLevelVersion() {
    std::string error;
    if (!FlushHotFolder(error)) {
        Log::Error("LevelVersion.xml is not saved: the hot files could not be flushed: {}", error);
        return false;
    }
    return WriteList(levelVersionXML + "</levelversion>");
}

bool LevelVersion::SaveOrStop() {
    if (SaveLevelVersion()) return true;
    Stop(ErrorCode::DownloadFailed, fmt::format("{}{} cannot be written", HotDataContext::FileReadPath(), kListFile));
    return false;
}

bool LevelVersion::WriteList(const std::string& text) {
    std::string error;
    const std::string path = HotDataContext::FileReadPath() + kListFile;
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (WriteBeside(path, bytes, error)) return true;
    Log::Error("{} is not saved: {}", path, error);
    return false;
}

float LevelVersion::GetNeedDownSize(const std::vector<VersionEntry>& list) {
    int64_t kb = 0;
    for (const auto& entry : list)
        kb += entry->size;
    return static_cast<float>(kb) / 1024.0f;
}

std::optional<std::string> LevelVersion::StoredPath(const std::string& realName) {
    std::optional<std::string> stored = HotDataContext::StoredName(realName);
    if (!stored) return std::nullopt;
    std::string lower = Lower(*stored);
    std::string first = lower.substr(0, lower.find('/'));
    if (lower == Lower(kListFile) || lower == kAppVersion || first == kWorkingFolder) return std::nullopt;
    return HotDataContext::FileReadPath() + *stored;
}

bool LevelVersion::WriteBeside(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    static std::atomic<uint64_t> serial{0};
    std::error_code ec;
    const fs::path target(path);
    const fs::path working = fs::path(HotDataContext::FileReadPath()) / kWorkingFolder;
    fs::create_directories(working, ec);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::path temporary = working / fmt::format("{}.{}", ::getpid(), serial.fetch_add(1));

    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("cannot create {}: {}", temporary.string(), std::strerror(errno));
        return false;
    }
    bool written = WriteFaults::Allow() && WriteAll(fd, bytes);
    int writeErrno = errno;
    bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = fmt::format("cannot write {}: {}", path, std::strerror(written ? errno : writeErrno));
        fs::remove(temporary, ec);
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        error = fmt::format("cannot move {} into place: {}", path, std::strerror(errno));
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool LevelVersion::FlushHotFolder(std::string& error) {
    int fd = ::open(HotDataContext::FileReadPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = ::syncfs(fd) == 0;
    if (!ok) error = std::strerror(errno);
    ::close(fd);
    return ok;
}

} // namespace garrison
