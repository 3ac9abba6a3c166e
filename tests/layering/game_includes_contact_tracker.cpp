// A game file reaching into the physics layer's contact bookkeeping.
#include "engine/physics/contact_tracker.h"
