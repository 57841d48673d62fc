#pragma once
// The inspection counters of the camera views: gAllNum (inspected) and
// gFailNum (NG) per camera, shown on each view and kept in "count.txt".
//
// They count the final verdict of each inspected stage, once per camera: a
// re-detection that ends OK is one OK, and an OK counts whether or not its
// picture is kept. The result pictures are filed apart from this.
// GUI thread only.
#include <QString>

namespace ResultCounters {

// Values above this, and negative ones, read from the file as 0.
constexpr int kMaxCount = 100000000;

// One final verdict of `camera` (0..7) for a stage.
void countVerdict(int camera, bool ok);
// An NG verdict already counted was overturned by a re-detection that ended
// OK: it counts as an OK now.
void reviseToOK(int camera);
// Every counter 0.
void reset();

// Loads the sixteen counters "all0 fail0 all1 fail1 ... all7 fail7". A file
// that cannot be opened gives zeros; a missing or unreadable number reads 0;
// values out of range become 0. False when the file could not be opened.
bool read(const QString& path = QStringLiteral("count.txt"));
// Saves them as "%d %d " x 8 without a line end, replacing the file only once
// the new content is complete. False when it could not be written.
bool write(const QString& path = QStringLiteral("count.txt"));

} // namespace ResultCounters
