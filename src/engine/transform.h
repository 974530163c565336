#pragma once
// Transform: position, rotation and scale of a scene object relative to its parent, and the hierarchy itself.
//
// World values are derived from the local ones through the parents and cached until something above changes.

#include "engine/component.h"
#include "engine/math.h"

#include <string_view>
#include <vector>

namespace garrison {

class Transform : public Component {
public:
    Transform() = default;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A descendant by relative path ("Panel/Button"), active or not; null when absent.
    Transform* Find(std::string_view path) const;
    Transform* root() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;
    void DetachChildren();

    // Local values.
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees);

    // World values.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 degrees);
    Vector3 lossyScale() const;

    Vector3 right() const;
    Vector3 up() const;
    Vector3 forward() const;

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const;
    Vector3 InverseTransformDirection(Vector3 d) const;

    void Translate(Vector3 delta, bool relativeToSelf = true);
    void Rotate(Vector3 eulerDegrees, bool relativeToSelf = true);
    void LookAt(Vector3 worldTarget, Vector3 up = {0, 1, 0});

    // Bumped on every change of this transform or one above it; cheap change detection for renderers.
    uint64_t Version() const;
    // Called at once on every change of this transform or one above it, so that a subsystem that keeps derived
    // data (the physics colliders) learns what moved without scanning. One listener a transform.
    using ChangeListener = void (*)(Transform& changed);
    void SetChangeListener(ChangeListener listener) { changeListener_ = listener; }

    ~Transform() override;

protected:
    // A change of this transform's world values; rectangle transforms refresh their layout here.
    virtual void OnTransformChanged() {}

private:
    friend class SceneObject;
    friend class World;
    void MarkDirty();

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1};
    mutable Matrix4x4 world_{1};
    mutable bool dirty_ = true;
    uint64_t version_ = 0;
    ChangeListener changeListener_ = nullptr;
};

} // namespace garrison

#include "engine/scene_object.h"
