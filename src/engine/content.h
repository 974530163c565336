#pragma once
// Content: scenes and templates as JSON, one reflected field a key, with references between objects.
// See docs/content.md for the format.

#include "engine/handle.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace garrison {

class Scene;
class SceneObject;
class Transform;

// A malformed scene, template or resource: the message names the file and the key.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Content {
public:
    // The shipped folder (the client's --content).
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();

    // Creates the objects of a scene document in `scene`, every field set and every reference resolved; then
    // runs `beforeActivation` and activates them in document order, so their creation and enable steps run
    // once every object exists. Throws ContentError naming `origin` and the key on malformed input; nothing
    // is left behind and no step of the document's behaviours has run.
    static void BuildScene(const std::string& json, const std::string& origin, Scene& scene,
                           const std::function<void()>& beforeActivation = {});

    // Builds a scene document and destroys it again without running a creation step: what the packer checks.
    static void CheckScene(const std::string& json, const std::string& origin);
};

} // namespace garrison
