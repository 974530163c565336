/*
 * Holds one process-wide content path, "content" until SetRoot replaces it; Root returns a
 * reference to that same path.
 */
#include "engine/content.h"

namespace garrison {

namespace {
std::filesystem::path& RootPath() {
    static std::filesystem::path root = "content";
    return root;
}
} // namespace

void Content::SetRoot(const std::filesystem::path& root) {
    RootPath() = root;
}
const std::filesystem::path& Content::Root() {
    return RootPath();
}

} // namespace garrison
