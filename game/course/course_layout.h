#pragma once
// What a course's reader lays out once every statement is read: the layout
// that follows from the pieces rather than from any one line.

#include "game/course/course_data.h"

namespace airtime {

// Pieces that meet end to end overlap a little: a ray down the seam of two
// boxes that only touch can slip between them.
void CloseSeams(CourseData& c);
// The point after a gap is the one the bike heads for over the take-off.
void StampJumpSpeeds(CourseData& c);
// A zone under every solid, `depth` below the lowest and `margin` wider on
// each side; false (and nothing added) when there is no solid to put it under.
bool AddFallZone(CourseData& c, float depth, float margin, int line);
// Each opponent's spawn on the grid and its route along the first chain.
void BuildRoutes(CourseData& c);

}  // namespace airtime
