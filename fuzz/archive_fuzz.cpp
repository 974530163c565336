// The whole-package archive: LZMA-alone data whose decoded bytes are a run of entries (a name length, the name, a
// little-endian 32-bit content length, the content). The input is tried twice: as an archive itself, which covers
// the header and the decoder's refusals, and compressed as the packer would, which lets every input reach the entry
// splitter. An archive that unpacks cleanly must have handed over exactly the entries its bytes hold.

#include "fuzz_support.h"

#include "common/resources/lzma_package_tool.h"

#include <lzma.h>

#include <cstring>

using namespace garrison;

namespace {

// LZMA-alone at the fastest preset, with the decoded size in the header.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& plain) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 0);
    options.dict_size = LZMA_DICT_SIZE_MIN;
    lzma_stream stream = LZMA_STREAM_INIT;
    fuzz::Check(lzma_alone_encoder(&stream, &options) == LZMA_OK, "the encoder does not start");
    std::vector<uint8_t> out(plain.size() + plain.size() / 2 + 1024);
    stream.next_in = plain.data();
    stream.avail_in = plain.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
    fuzz::Check(ret == LZMA_STREAM_END, "the encoder does not finish");
    out.resize(out.size() - stream.avail_out);
    lzma_end(&stream);
    // The alone encoder writes "unknown size"; the packer writes the real one.
    const uint64_t size = plain.size();
    for (int i = 0; i < 8; ++i)
        out[5 + i] = static_cast<uint8_t>(size >> (8 * i));
    return out;
}

// The entry run the archive's entries make, as the packer writes it.
void AppendEntry(std::vector<uint8_t>& run, const std::string& name, const std::vector<uint8_t>& content) {
    run.push_back(static_cast<uint8_t>(name.size()));
    run.insert(run.end(), name.begin(), name.end());
    const uint32_t length = static_cast<uint32_t>(content.size());
    for (int i = 0; i < 4; ++i)
        run.push_back(static_cast<uint8_t>(length >> (8 * i)));
    run.insert(run.end(), content.begin(), content.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::vector<uint8_t> input = fuzz::Bytes(data, size);
    LzmaPackageTool::DecompressToFiles(input, [](std::string, std::vector<uint8_t>) { return true; });

    std::vector<uint8_t> handedOver;
    bool clean =
        LzmaPackageTool::DecompressToFiles(Compressed(input), [&](std::string name, std::vector<uint8_t> content) {
            fuzz::Check(!name.empty() && name.size() <= 255, "an entry name outside 1..255 bytes was handed over");
            AppendEntry(handedOver, name, content);
            return true;
        });
    if (clean)
        fuzz::Check(handedOver == input, "a clean unpacking handed over other bytes than the archive holds");
    else
        fuzz::Check(handedOver.size() < input.size() || input.empty(),
                    "an unpacking that failed handed over every byte");
    return 0;
}
