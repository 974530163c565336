// The localization table, a downloaded comma-separated file. Whatever it holds, every key it loaded answers its
// own text (with its written line breaks), and loading never throws.

#include "fuzz_support.h"

#include "common/language_mgr.h"

using namespace garrison;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    LanguageMgr::language = "China";
    LanguageMgr::LoadConfig(std::span<const uint8_t>(data, size));
    for (const auto& [key, text] : LanguageMgr::dicLanguage) {
        fuzz::Check(LanguageMgr::ContainsKey(key), "a loaded key is not in the table");
        fuzz::Check(LanguageMgr::Get(key) == WithLineBreaks(text), "a loaded key answers another text");
    }
    return 0;
}
