#pragma once
#include <QtGlobal>

// The frame-rate gate: passes when more than 1000/fps ms went by since last (ms
// since the Unix epoch), and then stores the clock in last. fps 0 never passes,
// a negative fps always does.
bool AllowPass_byfps(int fps, qint64& last);
// The same decision at a given time now; on a pass last becomes now.
bool AllowPass_byfps_at(int fps, qint64& last, qint64 now);
