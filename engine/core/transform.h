#pragma once
// Position, rotation and scale of a scene object, local to its parent.
// World values are derived on request from the parent's and kept until this
// transform or an ancestor changes.

#include <cstdint>

#include "engine/core/fwd.h"
#include "engine/core/math.h"

namespace engine {

// Hears of every change to an observed transform (and to its object's layer),
// so a layer mirroring transforms looks only at what changed.
class TransformObserver {
 public:
  virtual ~TransformObserver() = default;
  // `tag` is what the observer gave the transform with SetObserverTag.
  virtual void TransformChanged(GameObject& object, uint32_t tag) = 0;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;
  // Re-parents the object; with worldPositionStays it keeps its world pose.
  void SetParent(Transform* newParent, bool worldPositionStays = true);

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Changed();
  }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    Changed();
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Changed();
  }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 deg) {
    localRotation_ = Quat::Euler(deg);
    Changed();
  }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
  void SetPositionAndRotation(Vec3 p, Quat q);
  // World scale, approximate under rotated non-uniform parents.
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }

  void Translate(Vec3 worldOffset) { SetPosition(position() + worldOffset); }
  // Rotates by Euler angles in degrees about the object's own axes.
  void Rotate(Vec3 deg) { SetLocalRotation(localRotation_ * Quat::Euler(deg)); }
  void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());

  // A direct child by name (inactive ones too), or a path "a/b/c".
  Transform* Find(std::string_view path) const;
  int childCount() const;
  Transform* GetChild(int index) const;

  // While the tag is not 0, changes here and to the object's layer reach the
  // world's transform observer with it.
  void SetObserverTag(uint32_t tag) { observerTag_ = tag; }
  uint32_t observerTag() const { return observerTag_; }
  void Changed() {
    if (!poseStale_) MarkPoseStale();
    if (observerTag_) NoteChange();
  }

 private:
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  // The world position, rotation and scale, from the parent's kept pose.
  const Pose& WorldPose() const { return poseStale_ ? FreshPose() : worldPose_; }
  const Pose& FreshPose() const;
  // A world point in the frame of the object at `pose`.
  static Vec3 InversePoint(const Pose& pose, Vec3 world);
  // This and every descendant whose pose is kept. A stale transform's
  // descendants are all stale, so the walk stops at one.
  void MarkPoseStale();
  void NoteChange();

  GameObject* owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_ = Vec3::One();
  uint32_t observerTag_ = 0;
  mutable bool poseStale_ = true;
  mutable Pose worldPose_{};
};

inline Vec3 Transform::position() const { return WorldPose().position; }
inline Quat Transform::rotation() const { return WorldPose().rotation; }

}  // namespace engine
