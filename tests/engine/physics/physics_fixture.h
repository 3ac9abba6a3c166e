#pragma once
// A world with physics, helpers that place bodies, and a logging listener
// that checks every (receiver, other collider) pair enters before it stays
// and exits once.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace airtime::test {

// One line per message: "<receiver> <Kind> <other collider's object>".
struct ContactJournal {
  std::vector<std::string> lines;
  std::vector<std::string> faults;
  std::map<std::string, int> inside;  // per "receiver|other": entered and not yet exited
  std::vector<engine::Collision> collisions;

  void Record(const std::string& receiver, const std::string& kind, const std::string& other) {
    lines.push_back(receiver + " " + kind + " " + other);
    const bool trigger = kind.rfind("Trigger", 0) == 0;
    int& n = inside[receiver + (trigger ? "|trigger|" : "|contact|") + other];
    if (kind == "Enter" || kind == "TriggerEnter") {
      if (n != 0) faults.push_back(receiver + " entered " + other + " twice");
      n = 1;
    } else if (kind == "Stay") {
      if (n != 1) faults.push_back(receiver + " stays in " + other + " without entering");
    } else {
      if (n != 1) faults.push_back(receiver + " left " + other + " without being in it");
      n = 0;
    }
  }
  // An object that goes inactive hears no exits: it starts afresh.
  void Forget(const std::string& receiver) {
    std::erase_if(inside, [&](const auto& kv) { return kv.first.rfind(receiver + "|", 0) == 0; });
  }
  // Lines for one receiver, stays left out.
  std::vector<std::string> For(const std::string& receiver) const {
    std::vector<std::string> out;
    for (auto& l : lines)
      if (l.rfind(receiver + " ", 0) == 0 && l.find(" Stay ") == std::string::npos) out.push_back(l);
    return out;
  }
  size_t Count(const std::string& line) const {
    size_t n = 0;
    for (auto& l : lines) n += l == line;
    return n;
  }
};

class ContactLog : public engine::Component {
 public:
  explicit ContactLog(ContactJournal* journal) : journal_(journal) {}
  void OnCollisionEnter(const engine::Collision& c) override { Note("Enter", c); }
  void OnCollisionStay(const engine::Collision& c) override { Note("Stay", c); }
  void OnCollisionExit(const engine::Collision& c) override { Note("Exit", c); }
  void OnTriggerEnter(engine::Component& other) override { journal_->Record(name(), "TriggerEnter", other.name()); }
  void OnTriggerExit(engine::Component& other) override { journal_->Record(name(), "TriggerExit", other.name()); }

 private:
  void Note(const char* kind, const engine::Collision& c) {
    journal_->Record(name(), kind, c.colliderName);
    journal_->collisions.push_back(c);
  }
  ContactJournal* journal_;
};

class PhysicsFixture : public ::testing::Test {
 protected:
  // Before the world: tearing the world down still sends exits to it.
  ContactJournal journal;
  engine::World world;
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Install(world);

  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step();
  }

  engine::GameObject& Object(const std::string& name, engine::Vec3 position, engine::GameObject* parent = nullptr) {
    engine::GameObject& o = world.CreateObject(name, parent);
    if (parent)
      o.transform().SetLocalPosition(position);
    else
      o.transform().SetPosition(position);
    return o;
  }
  engine::GameObject& StaticBox(const std::string& name, engine::Vec3 position, engine::Vec3 size) {
    engine::GameObject& o = Object(name, position);
    o.AddComponent<engine::BoxCollider>().SetSize(size);
    return o;
  }
  // A wide static slab whose top face is at y = 0.
  engine::GameObject& Ground() { return StaticBox("Ground", {0, -0.5f, 0}, {60, 1, 60}); }
  engine::GameObject& DynamicBox(const std::string& name, engine::Vec3 position, engine::Vec3 size = {1, 1, 1}) {
    engine::GameObject& o = StaticBox(name, position, size);
    o.AddComponent<engine::RigidBody>();
    return o;
  }
  engine::GameObject& Ball(const std::string& name, engine::Vec3 position, float radius = 0.5f) {
    engine::GameObject& o = Object(name, position);
    o.AddComponent<engine::SphereCollider>().SetRadius(radius);
    o.AddComponent<engine::RigidBody>();
    return o;
  }
  ContactLog& Listen(engine::GameObject& o) { return o.AddComponent<ContactLog>(&journal); }
  static engine::RigidBody& Body(engine::GameObject& o) { return *o.GetComponent<engine::RigidBody>(); }
};

}  // namespace airtime::test
