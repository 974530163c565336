// The argument texts of animation events ("int=3, string=\"abc\""), stored with the clips of downloaded content.
// A text gives at most one value per "=" it holds; a malformed item is an error the caller reports, never a crash.

#include "fuzz_support.h"

#include "scripthost/hot_behaviour_adapter.h"

#include <algorithm>
#include <stdexcept>

using namespace garrison;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string_view text = fuzz::Text(data, size);
    try {
        std::vector<Value> values = HotBehaviourAdapter::ParseParamValue(text);
        fuzz::Check(values.size() <= static_cast<size_t>(std::count(text.begin(), text.end(), '=')),
                    "more values than items");
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
