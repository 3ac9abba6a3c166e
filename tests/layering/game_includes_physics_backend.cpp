// A game file reaching into Bullet through the physics layer's backend.
#include "engine/physics/physics_backend.h"
