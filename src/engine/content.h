#pragma once
// Content: scenes and templates as JSON, one reflected field a key, with references between objects.
// See docs/content.md for the format.

#include "engine/handle.h"

#include <filesystem>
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

    // Creates the objects of a scene document in `scene`. Their creation and enable steps run once every
    // object exists. Throws ContentError naming `origin` and the key on malformed input; nothing is left behind.
    static void BuildScene(const std::string& json, const std::string& origin, Scene& scene);
};

} // namespace garrison
