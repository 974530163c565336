#pragma once

namespace garrison::BattleClock {

// The battle's own clock: seconds of game time since the current battle's driver woke. The rules that keep their
// time stamps in 32-bit floats read it rather than the game time, so a seeded battle's stamps do not depend on how
// long the application ran before it: the float of an absolute time rounds differently from one start to the next,
// and a countdown that ends on a frame's edge would end a frame earlier or later.
void Start();
float Now();

} // namespace garrison::BattleClock
