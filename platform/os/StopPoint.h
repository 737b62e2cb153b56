#pragma once
// Named points between two writes of a multi-step write (finishing an order, a delivery, a
// cash closing, compaction, repair), where a test ends the process to show that a stop there
// loses nothing. With CARVANTEL_STOP_AT="name" the process ends at the first pass of that
// point, with "name:N" at the N-th; without it a point costs one look at a flag read once.

// The exit code of a process ended at a stop point, so a test can tell it from a crash.
constexpr int kStoppedAtPointExitCode = 86;

void StopPoint(const char* name);

// What a test does at every pass of any point, in its own process, instead of ending it: the
// way to make something happen between two steps (another program replacing a file, say).
// Null removes it. The action may itself raise; the step then fails as if it had.
using TStopPointAction = void (*)(const char* name);
void SetStopPointAction(TStopPointAction action);
