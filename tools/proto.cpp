#include "proto.h"

#include "files.h"

#include "engine/message_codec.h"
#include "engine/reflect.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iostream>

namespace garrison::tool {

namespace {

bool HasNumberedMember(const TypeInfo& type) {
    for (const TypeInfo* t = &type; t != nullptr; t = t->base)
        if (std::any_of(t->fields.begin(), t->fields.end(), [](const FieldInfo& f) { return f.number != 0; }))
            return true;
    return false;
}

const char* Label(const MessageField& field) {
    return field.repeated ? "repeated" : field.required ? "required" : "optional";
}

std::string TypeText(const MessageField& field) {
    if (field.scalar == MessageScalar::Message) return "." + field.message->Name();
    // Enumerations travel as int32; the tables declare none of their own.
    if (field.scalar == MessageScalar::Enum) return "int32";
    return MessageScalarName(field.scalar);
}

void AppendMessage(const TypeInfo& type, std::string& out) {
    const MessageType& message = MessageTypeOf(type);
    out += fmt::format("\nmessage {} {{\n", type.name);
    for (const MessageField& field : message.Fields())
        out += fmt::format("  {} {} {} = {}{};\n", Label(field), TypeText(field), field.name, field.number,
                           field.packed ? " [packed = true]" : "");
    out += "}\n";
}

// Writes `text` unless the file already holds it, so that an unchanged description rebuilds nothing.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& text) {
    if (auto old = ReadBytes(path); old && std::string(old->begin(), old->end()) == text) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

} // namespace

std::map<std::string, std::string> ProtoFiles() {
    std::map<std::string, std::string> files;
    for (const TypeInfo* type : TypeInfo::All()) { // ordered by full name
        if (type->kind != Kind::Record || type->nameSpace.empty() || !HasNumberedMember(*type)) continue;
        std::string& text = files[type->nameSpace];
        if (text.empty())
            text = fmt::format("// Written by garrison-tool proto from the client's reflection; do not edit.\n"
                               "syntax = \"proto2\";\n\npackage {};\n",
                               type->nameSpace);
        AppendMessage(*type, text);
    }
    return files;
}

int RunProto(const std::filesystem::path& out) {
    std::map<std::string, std::string> files;
    try {
        files = ProtoFiles();
    } catch (const MessageError& e) {
        std::cerr << "garrison-tool proto: " << e.what() << "\n";
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(out, error);
    for (const auto& [nameSpace, text] : files) {
        const std::filesystem::path file = out / (nameSpace + ".proto");
        if (!WriteIfChanged(file, text)) {
            std::cerr << "garrison-tool proto: cannot write " << file.string() << "\n";
            return 1;
        }
    }
    return 0;
}

} // namespace garrison::tool
