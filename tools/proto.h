#pragma once
// The proto step: the Protocol Buffers description of the configuration messages, written from reflection.
//
//     garrison-tool proto OUT
//
// writes OUT/NAMESPACE.proto for every namespace that holds message classes (reflected records with numbered
// members), e.g. OUT/GameData.proto: proto2, one message a class in name order, each field with its label,
// type and number as the codec reads and writes it. Content authors and other tools read tables through it;
// there is no second list of fields to keep in step.

#include <filesystem>
#include <map>
#include <string>

namespace garrison::tool {

// Namespace → the text of its .proto file.
std::map<std::string, std::string> ProtoFiles();

// The process exit status: 0; 1 when a file cannot be written; 2 when a message class is malformed.
int RunProto(const std::filesystem::path& out);

} // namespace garrison::tool
