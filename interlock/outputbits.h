#pragma once
// The IO board's outputs by number, as the output word carries them: 0 clamp
// hold, 1 ejector hold, 2 alarm, 3 reserve (or the mirror of another output),
// 4..7 the region channels N1..N4, 8 a ninth output. Here rather than beside
// the port, so that the pure decisions about them (decideHolds) need no port.
namespace OutputBit {

constexpr int kCount = 9;
constexpr int kClampHold = 0;
constexpr int kEjectorHold = 1;
constexpr int kAlarm = 2;
constexpr int kMirror = 3;

} // namespace OutputBit
