#pragma once
// The operation records of a region save: the old and the new store of one
// camera are compared stage by stage and region by region (by position), and
// every added, deleted or changed region gives one record text in the current
// language. Also tells whether the positioning models must be rebuilt.
#include <QStringList>

class CammerSingleton;

struct RegionChanges {
    QStringList records;
    // A positioning or angle-correction region was added, deleted, changed
    // from, or is present among the compared regions.
    bool rebuild = false;
};

// camera counts from 0; stages are compared from 0 to stages - 1.
RegionChanges compareRegionStores(const CammerSingleton& before, const CammerSingleton& after, int camera,
                                  int machineMode, int stages);
