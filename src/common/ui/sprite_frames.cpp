/*
 * Counts upward from a start number, builds each name with FrameName and asks the replaceable
 * loader for the sprite. An empty loader counts as a missing sprite, so both searches then find
 * nothing. ByName builds a new list, while ByPath refills the caller's list and returns true even
 * if no sprite was found.
 */
#include "common/ui/sprite_frames.h"

#include "common/resources/resources_manager.h"

#include <charconv>

namespace garrison::sprite_frames {

namespace {

// Two-digit numbers take the place of the prefix's last character: with prefix "run_0", 9 gives
// "run_09" and 10 gives "run_10".
std::string FrameName(const std::string& prefix, int n) {
    if (n < 10) return prefix + std::to_string(n);
    return prefix.substr(0, prefix.empty() ? 0 : prefix.size() - 1) + std::to_string(n);
}

} // namespace

Loader& loader() {
    static Loader load = [](const std::string& name) { return ResourcesManager::LoadSprite(name); };
    return load;
}

std::vector<std::shared_ptr<Sprite>> ByName(const std::string& firstName, bool isFromZero, int& count) {
    std::vector<std::shared_ptr<Sprite>> frames;
    if (firstName.empty()) return frames;
    std::string prefix = firstName.substr(0, firstName.size() - 1);
    char last = firstName.back();
    int start = isFromZero || last < '0' || last > '9' ? 0 : last - '0';
    // From here count is the end number: a name ending in 3 with count 10 tries 3 to 12 and hands
    // back 13.
    count = start + count;
    for (int n = start; n < count; ++n) {
        std::shared_ptr<Sprite> sprite = loader() ? loader()(FrameName(prefix, n)) : nullptr;
        if (sprite)
            frames.push_back(std::move(sprite));
        else if (n != start)
            break;
    }
    return frames;
}

bool ByPath(const std::string& path, bool isFromZero, int count, std::vector<std::shared_ptr<Sprite>>& frames) {
    size_t underscore = path.rfind('_');
    if (underscore == std::string::npos) return false;
    std::string prefix = path.substr(0, underscore + 1);
    std::string number = path.substr(underscore + 1);
    int start = 0;
    if (!isFromZero && !number.empty()) {
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), start);
        if (error != std::errc()) start = 0;
    }
    frames.clear();
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<Sprite> sprite = loader() ? loader()(FrameName(prefix, start + i)) : nullptr;
        if (!sprite) break;
        frames.push_back(std::move(sprite));
    }
    return true;
}

} // namespace garrison::sprite_frames
