#pragma once
// Ready-made vehicle objects: what a bike or car template holds, with the
// geometry the handling numbers were tuned on. Templates may start from these
// and change settings, tags, layers and models.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/vehicles/bike_controller.h"
#include "engine/vehicles/car_controller.h"

namespace engine {

// A bike: rigid body, chassis box (its one solid collider, so a zone enters
// once), BikeController, three looping engine sounds ("EngineIdle",
// "EngineLow", "EngineHigh"), and a rider "Character" with a BikeAnimationRig
// and an Animator, whose child "Head" (tagged "head") carries a small trigger
// sphere: it reports OnTriggerEnter when it meets a solid (the street), never
// a zone. The origin is where the tyres touch the ground.
GameObject& BuildBike(World& world, std::string name, Vec3 position, Quat rotation = {},
                      const BikeSettings& settings = {});

// A car: rigid body, body box, CarController, four WheelCollider objects
// ("WheelCollider FL" ...; the front ones steer, the rear ones drive) and four
// wheel models ("Wheel FL" ...), in the order front left, front right, rear
// left, rear right. The origin is where the tyres touch the ground.
GameObject& BuildCar(World& world, std::string name, Vec3 position, Quat rotation = {},
                     const CarSettings& settings = {});

}  // namespace engine
