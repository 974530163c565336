#pragma once
// Whole files for tests: a missing file is an error that names it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace garrison::testing {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing test file " + path.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace garrison::testing
