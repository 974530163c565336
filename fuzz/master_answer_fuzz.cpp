// The master server's answers: the channel id, the master-address records, the server list and the account
// record. Each answer is read as the launcher reads it: its regular-expression escapes undone, trimmed, control
// characters inside strings escaped again, then mapped from JSON. The first byte picks the answer. Any answer is
// either mapped or refused with a JsonMappingError or std::invalid_argument; a mapped one writes back to JSON that
// maps again.

#include "fuzz_support.h"

#include "engine/json_mapping.h"
#include "launch/launch_support.h"
#include "launch/master_records.h"

#include <stdexcept>

using namespace garrison;

namespace {

template <class T>
void MapAndWriteBack(const std::string& json) {
    T record;
    try {
        record = FromJson<T>(json);
    } catch (const JsonMappingError&) {
        return;
    }
    try {
        (void)FromJson<T>(ToJson(record));
    } catch (const JsonMappingError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::Check(false, "a mapped answer does not map again from the JSON it writes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    if (size == 0) return 0;
    const uint8_t which = data[0] % 4;
    const std::string_view answer = fuzz::Text(data + 1, size - 1);
    if (which == 0) {
        (void)launch::ParseInt32(answer);
        return 0;
    }
    std::string json;
    try {
        json = launch::ControlsEscapedInStrings(launch::Trimmed(launch::RegexUnescape(answer)));
    } catch (const std::invalid_argument&) {
        return 0;
    }
    switch (which) {
    case 1:
        MapAndWriteBack<std::vector<std::shared_ptr<CfgInfo>>>(json);
        break;
    case 2:
        MapAndWriteBack<std::vector<std::shared_ptr<OneServerData>>>(json);
        break;
    default:
        MapAndWriteBack<std::shared_ptr<AcountData>>(json);
        break;
    }
    return 0;
}
