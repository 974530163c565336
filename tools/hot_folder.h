#pragma once
// The hot folder: what the client updates from the resource server, written from a packed shipped folder.
//
//     SOURCE/HotUpdate/hot.json                 what is hot, encrypted and md5-named (absent: no hot folder)
//     SOURCE/HotUpdate/**                       other hot files (assembly, tables), listed by their path
//     SOURCE/Resources/HotUpdate/**             hot resources: one resource bundle each, or a shared bundle
//     SOURCE/Scenes/NAME.scene.json             a scene bundle when hot.json lists NAME
//     --tables DIR/NAME.json                    PBData/NAME.pbd, encoded (tables.h)
//
// It writes OUT/StreamingAssets/HotUpdate (the list LevelVersion.xml and every listed file under its stored
// name) and, when asked, SERVER/androidRes (the same files, the server's list and the whole-package archive
// "appversion"). Bundles are zip files with fixed times in sorted order, encryption keys are digests of the
// plain bytes, and every file is written only when its bytes change, so packing again gives the same bytes.

#include "pack.h"

#include <cstdint>
#include <string>
#include <vector>

namespace garrison::tool {

// One listed hot file as it is stored.
struct HotFile {
    std::string name;            // the list's name: a path inside the hot folder
    std::vector<uint8_t> stored; // the stored bytes (ciphertext and trailer when encrypted)
    std::string md5;             // of the stored bytes, lower-case hexadecimal
    bool encrypted = false;
    bool md5Name = false;
    std::string realName; // the stored path: `name`, or its file part replaced by `md5`
};

// Writes the hot folder of `job.out` (and `job.server` when set). Bad hot content goes to `job.contentErrors`,
// unwritable files to `job.ioErrors`. Runs after the shipped folder has been written and checked.
void WriteHotFolder(PackJob& job);

// Helpers shared with the tests' expectations.
std::string Md5Hex(const std::vector<uint8_t>& bytes);
// AES-128-CBC with PKCS#7 padding; the 16-byte trailer (the key and the IV) is the first half of the plain
// bytes' SHA-256 and follows the ciphertext.
std::vector<uint8_t> EncryptHotFile(const std::vector<uint8_t>& plain);
// The list LevelVersion.xml; with `archiveMd5` set, the server's form whose appversion element describes
// the whole-package archive.
std::string LevelVersionXml(const std::string& version, const std::vector<HotFile>& files,
                            const std::string& archiveMd5 = "", int64_t archiveSize = 0);
// Kilobytes as the list gives them: rounded up, so that no file that holds a byte is listed as 0 KB.
int64_t SizeKB(int64_t bytes);

} // namespace garrison::tool
