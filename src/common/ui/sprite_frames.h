#pragma once
// Frame discovery of the sprite sequences: frames are sprites loaded by icon name, numbered after a prefix.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class Sprite;

namespace sprite_frames {

using Loader = std::function<std::shared_ptr<Sprite>(const std::string& iconName)>;
// The loader of frames by icon name; the resource manager's sprite loading unless replaced.
Loader& loader();

// From the name of the first frame, whose last character is its number: names prefix + n for n < 10 and
// prefix-less-one-character + n above. `count` becomes start + count. A missing sprite ends the search, except
// at the first number tried.
std::vector<std::shared_ptr<Sprite>> ByName(const std::string& firstName, bool isFromZero, int& count);

// From a path whose number follows its last '_': at most `count` numbers, the first missing sprite ends the
// search. False (frames untouched) when the path has no '_'.
bool ByPath(const std::string& path, bool isFromZero, int count, std::vector<std::shared_ptr<Sprite>>& frames);

} // namespace sprite_frames
} // namespace garrison
