#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent_;
  return p ? &p->transform_ : nullptr;
}

void Transform::NoteChange() { owner_->world().NotifyTransformChanged(*owner_, observerTag_); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* self = owner_;
  GameObject* target = newParent ? &newParent->gameObject() : nullptr;
  // Setting the same parent again changes nothing: no notice is sent and the order among siblings
  // stays.
  if (target == self->parent_) return;
  if (target && (target == self || target->IsDescendantOf(*self))) {
    LogError("Cannot parent '{}' under '{}': that would make a cycle", self->name(), target->name());
    return;
  }
  // The world pose must be read before the links change, because these getters walk through the
  // current parent.
  Vec3 p = position();
  Quat r = rotation();
  Vec3 s = lossyScale();
  if (self->parent_) std::erase(self->parent_->children_, self);
  self->parent_ = target;
  if (target) target->children_.push_back(self);
  if (worldPositionStays) {
    SetPositionAndRotation(p, r);
    Vec3 ps = target ? target->transform().lossyScale() : Vec3::One();
    // Local scale is world scale divided by the parent's, so 2 under a parent of 4 becomes 0.5. An
    // axis where the parent's scale is 0 keeps the world value instead.
    auto safe = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {safe(s.x, ps.x), safe(s.y, ps.y), safe(s.z, ps.z)};
  }
  // Needed even when the local values were kept, since the new parent changes the world pose; it
  // also reports the scale written after SetPositionAndRotation.
  Changed();
  // Moving under an inactive parent (or out from under one) changes activity.
  self->world().OnActiveChanged(*self);
}

void Transform::MarkPoseStale() {
  poseStale_ = true;
  for (GameObject* child : owner_->children_)
    if (!child->transform_.poseStale_) child->transform_.MarkPoseStale();
}

const Transform::Pose& Transform::FreshPose() const {
  // Each level from its parent's pose with the arithmetic the uncached walk
  // used, so kept and fresh values are the same bits.
  if (const Transform* p = parent()) {
    const Pose& up = p->WorldPose();
    worldPose_.position = up.position + up.rotation * engine::Scale(up.scale, localPosition_);
    worldPose_.rotation = (up.rotation * localRotation_).Normalized();
    worldPose_.scale = engine::Scale(up.scale, localScale_);
  } else {
    worldPose_ = {localPosition_, localRotation_, localScale_};
  }
  poseStale_ = false;
  return worldPose_;
}

void Transform::SetPosition(Vec3 world) {
  const Transform* p = parent();
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
  Changed();
}

void Transform::SetRotation(Quat world) {
  const Transform* p = parent();
  // Cancels the parent's rotation from the left, so that rotation() multiplies it back to the
  // requested one.
  localRotation_ = (p ? p->rotation().Inverse() * world : world).Normalized();
  Changed();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  const Transform* up = parent();
  if (!up) {
    localPosition_ = p;
    localRotation_ = q.Normalized();
  } else {
    // The parent's pose once for both, as SetPosition and SetRotation would each find it.
    const Pose& pose = up->WorldPose();
    localPosition_ = InversePoint(pose, p);
    localRotation_ = (pose.rotation.Inverse() * q).Normalized();
  }
  Changed();
}

Vec3 Transform::lossyScale() const { return WorldPose().scale; }

Vec3 Transform::TransformPoint(Vec3 local) const {
  const Pose& pose = WorldPose();
  return pose.position + pose.rotation * engine::Scale(pose.scale, local);
}

Vec3 Transform::InversePoint(const Pose& pose, Vec3 world) {
  // Undoes TransformPoint in reverse order: offset, then rotation, then scale. World x = 7 under a
  // pose at x = 1 with scale 2 returns 3.
  Vec3 v = pose.rotation.Inverse() * (world - pose.position);
  Vec3 s = pose.scale;
  // A zero scale has no inverse, so that axis yields 0 rather than infinity or NaN.
  auto safe = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const { return InversePoint(WorldPose(), world); }

void Transform::LookAt(Vec3 worldTarget, Vec3 up) {
  Vec3 dir = worldTarget - position();
  // A target at the object's own position gives no direction, so the rotation is left alone.
  if (dir.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, up));
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  // Takes one name per pass: "a/b" searches for "a", then for "b" among its children. An empty
  // path returns this transform.
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    Transform* next = nullptr;
    for (GameObject* child : current->owner_->children_) {
      // Objects queued for destruction are skipped, so a replacement of the same name can be
      // found; among duplicates the first child wins.
      if (child->name() == part && !child->destroyQueued()) {
        next = &child->transform_;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    LogError("Child {} of '{}' asked for; it has {}", index, owner_->name(), childCount());
    return nullptr;
  }
  return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

}  // namespace engine
