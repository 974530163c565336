#pragma once
// What the harnesses share: the input as text or bytes, a quiet log, and a check that stops the run the way a
// sanitizer does, so that libFuzzer keeps the input and the replay fails on it.

#include "engine/log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace garrison::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

inline std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) {
    return size == 0 ? std::vector<uint8_t>() : std::vector<uint8_t>(data, data + size);
}

// The parsers log every input they refuse; at thousands of inputs a second that is only noise. GARRISON_FUZZ_LOG=1
// keeps the lines on standard error.
inline void QuietLog() {
    static const bool opened = [] {
        const char* keep = std::getenv("GARRISON_FUZZ_LOG");
        Log::Open("", keep != nullptr && *keep == '1');
        return true;
    }();
    (void)opened;
}

// A property every input must keep; a broken one aborts with `what`.
inline void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace garrison::fuzz
