#pragma once
// The record types of the result counters: hourly OK and NG counts of one
// stage of one camera, a camera with its stages, and all cameras with each
// camera. Index 8 of a camera or stage stands for "all".
#include <QList>

// The NG and the OK count of one shift; NG comes first.
struct sCount {
    int ng = 0;
    int ok = 0;
};

// One stage of one camera: entry h of each list counts the verdicts given
// while the clock hour was h; the three sums are derived from the lists.
struct CountDetect {
    QList<int> okList;
    QList<int> ngList;
    sCount dayCount;   // hours 8 to 19
    sCount nightCount; // hours 20 to 23 and 0 to 7
    sCount allCount;   // all 24 hours
};

// One camera: its own part is the total over its stages (stage 8); entry s of
// detectCounts is stage s.
struct CountCamera : CountDetect {
    QList<CountDetect> detectCounts;
};

// All cameras: its own part is the total over all cameras (camera 8), whose
// detectCounts entry s is stage s over all cameras; entry c of cameraCounts is
// camera c.
struct CountAllCamera : CountCamera {
    QList<CountCamera> cameraCounts;
};

// Chooses a sum or an hourly series.
enum ShiftType { DayShift = 0, NightShift = 1, WholeDay = 2 };
