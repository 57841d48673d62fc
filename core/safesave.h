#pragma once
// The one way the system replaces a small file of its own (counters, days,
// parameter and network files, templates, result pictures, exports).
//
// The new contents go to a fresh file beside the target; only when every byte
// of it is known to be on the disk (each write checked, the size checked,
// fsync) is it renamed over the target. A full disk, an I/O error or a power
// cut therefore leaves the old file byte for byte, or the whole new one: never
// an empty or a torn file. QSaveFile is not used: on a full file system its
// commit() can succeed after a failed flush and put an empty file in place.
#include <QByteArray>
#include <QString>

class QImage;

namespace SafeSave {

// Replaces (or creates) `path` with `bytes` (a symbolic link: the file it
// points to). The new file gets `mode` when it
// is not negative, else the old file's permissions, else the default mode for
// new files. False on any failure, with the old file untouched and, when
// `error` is given, the reason in a few words ("No space left on device").
// The caller logs the failure and tells the operator where it has a message
// for it. The temporary file is hidden (".<name>.saving-<pid>-<n>"); one that
// an earlier run left behind when it was killed is removed by the next write.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr, int mode = -1);

// A copy of the (small) file `from` in place of `to`, written as above.
bool copy(const QString& from, const QString& to, QString* error = nullptr);

// The picture encoded in `format` ("BMP", "JPG") in memory, then written as
// above. False, with the old file untouched, when it cannot be encoded or
// written.
bool writeImage(const QString& path, const QImage& image, const char* format, QString* error = nullptr);

} // namespace SafeSave
