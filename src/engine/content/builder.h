#pragma once
// Builds the objects of a parsed document: creates every object and component with activation held, sets
// every field (references resolved against the objects just made), then activates them in document order.
// A value that does not fit destroys everything made so far and throws ContentError.

#include "engine/content/document.h"
#include "engine/handle.h"

#include <functional>
#include <string>
#include <vector>

namespace garrison {

class Scene;
class SceneObject;
class Transform;

namespace content {

struct BuildOptions {
    Scene* scene = nullptr;      // where root objects go; null: the parent's scene, or the active one
    Transform* parent = nullptr; // root objects become its children
    bool activate = true;        // false: destroyed again without activation (a check)
    std::string rootSuffix;      // appended to the root objects' names, e.g. "(Clone)"
    std::function<void(const std::vector<Handle<SceneObject>>& roots)> beforeActivation;
};

std::vector<Handle<SceneObject>> Build(const Document& document, const BuildOptions& options);

} // namespace content
} // namespace garrison
