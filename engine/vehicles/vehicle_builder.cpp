/*
 * Assembles a bike or a car as a small object hierarchy and hands the controller its parts. The
 * root gets its rigid body and solid box first, then the controller, which receives its settings
 * before the parts are linked to it. Children are placed in local space, so they follow the root's
 * pose.
 */
#include "engine/vehicles/vehicle_builder.h"

#include <array>

#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/animator.h"
#include "engine/vehicles/bike_animation_rig.h"

namespace engine {

namespace {

// Builds a looping, positional source on a child of the bike and starts it. The caller gets a
// handle to the source, not ownership.
Handle<AudioSource> EngineSound(World& world, GameObject& bike, const char* name, const char* clip) {
  GameObject& o = world.CreateObject(name, &bike);
  auto& s = o.AddComponent<AudioSource>();
  s.clip = clip;
  s.loop = true;
  s.spatial = true;
  s.playOnAwake = true;
  s.Play();
  return s;
}

}  // namespace

GameObject& BuildBike(World& world, std::string name, Vec3 position, Quat rotation, const BikeSettings& settings) {
  GameObject& bike = world.CreateObject(std::move(name));
  bike.transform().SetPositionAndRotation(position, rotation);
  bike.AddComponent<RigidBody>().SetMass(settings.mass);
  auto& chassis = bike.AddComponent<BoxCollider>();
  chassis.SetSize({0.35f, 0.55f, 1.5f});
  chassis.SetCenter({0, 0.82f, 0});

  GameObject& rider = world.CreateObject("Character", &bike);
  rider.transform().SetLocalPosition({0, 0.9f, -0.1f});
  rider.AddComponent<Animator>();
  GameObject& head = world.CreateObject("Head", &rider);
  head.SetTag("head");
  // Local offsets add up: the head sits 0.9 + 0.65 = 1.55 above the bike's origin and 0.15 behind
  // it.
  head.transform().SetLocalPosition({0, 0.65f, -0.05f});
  // A sensor, not a solid: a second solid collider would make every zone enter twice.
  auto& skull = head.AddComponent<SphereCollider>();
  skull.SetRadius(0.15f);
  skull.SetIsTrigger(true);

  auto& controller = bike.AddComponent<BikeController>();
  controller.settings = settings;
  controller.engineIdle = EngineSound(world, bike, "EngineIdle", "engine_idle");
  controller.engineLow = EngineSound(world, bike, "EngineLow", "engine_low");
  controller.engineHigh = EngineSound(world, bike, "EngineHigh", "engine_high");
  rider.AddComponent<BikeAnimationRig>().bike = controller;
  return bike;
}

GameObject& BuildCar(World& world, std::string name, Vec3 position, Quat rotation, const CarSettings& settings) {
  GameObject& car = world.CreateObject(std::move(name));
  car.transform().SetPositionAndRotation(position, rotation);
  car.AddComponent<RigidBody>().SetMass(settings.mass);
  auto& shell = car.AddComponent<BoxCollider>();
  shell.SetSize({1.7f, 0.8f, 4.0f});
  shell.SetCenter({0, 0.75f, 0});

  auto& controller = car.AddComponent<CarController>();
  controller.settings = settings;
  // Both arrays and the controller's wheel slots share this index order. The front pair must stay
  // first, because i < 2 decides which wheels steer and which drive.
  constexpr std::array<const char*, 4> kSuffix = {"FL", "FR", "RL", "RR"};
  // With 0.25 travel and 0.36 radius the ray is 0.61 long, so an anchor 0.53 above the ground
  // starts its spring 0.08 pressed.
  constexpr std::array<Vec3, 4> kAnchor = {Vec3{-0.8f, 0.53f, 1.35f}, Vec3{0.8f, 0.53f, 1.35f},
                                           Vec3{-0.8f, 0.53f, -1.35f}, Vec3{0.8f, 0.53f, -1.35f}};
  for (size_t i = 0; i < 4; ++i) {
    GameObject& wc = world.CreateObject(std::string("WheelCollider ") + kSuffix[i], &car);
    wc.transform().SetLocalPosition(kAnchor[i]);
    auto& wheel = wc.AddComponent<WheelCollider>();
    wheel.steers = i < 2;
    wheel.drives = i >= 2;
    controller.wheelColliders[i] = wheel;
    GameObject& model = world.CreateObject(std::string("Wheel ") + kSuffix[i], &car);
    // The model starts where the hub hangs at full extension, 0.53 - 0.25 = 0.28 above the origin
    // with the default travel.
    model.transform().SetLocalPosition(kAnchor[i] - Vec3{0, wheel.suspension.travel, 0});
    controller.wheelTransforms[i] = model;
  }
  return car;
}

}  // namespace engine
