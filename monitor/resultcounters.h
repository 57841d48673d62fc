#pragma once
// The inspection counters of the camera views: gAllNum (inspected) and
// gFailNum (NG) per camera, shown on each view and kept in "count.txt".
//
// They count result pictures, as they are handed to the picture writer: a
// lone NG picture adds one to both, a lone OK picture one to the total, and a
// re-detection pair (the alarm's NG picture and the OK one that lifted it,
// both filed as NG) two to both. A verdict whose picture the settings keep
// no folder for counts as its picture would have.
// GUI thread only.
#include <QString>

namespace ResultCounters {

// Values above this, and negative ones, read from the file as 0.
constexpr int kMaxCount = 100000000;

// One counted result of `camera` (0..7): a verdict whose picture is not kept.
void countVerdict(int camera, bool ok);
// The pictures of one verdict handed to the writer: the NG one, the OK one or
// both (a re-detection pair, both NG).
void countPictures(int camera, bool ng, bool ok);
// Every counter 0.
void reset();

// Loads the sixteen counters "all0 fail0 all1 fail1 ... all7 fail7". A file
// that cannot be opened gives zeros; a missing or unreadable number reads 0;
// values out of range become 0. False when the file could not be opened.
bool read(const QString& path = QStringLiteral("count.txt"));
// The file's contents for the counters as they are now: "%d %d " x 8
// without a line end.
QByteArray text();
// Saves them as text() does, replacing the file only once
// the new content is complete. False when it could not be written.
bool write(const QString& path = QStringLiteral("count.txt"));

} // namespace ResultCounters
