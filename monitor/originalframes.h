#pragma once
// The raw frames kept when "save original images" is on, written off the GUI
// thread: the verdict hands each frame over with its file name and goes on,
// and one thread writes them in the order they came. A frame that cannot be
// written is logged and reported through StorageWarning (once per folder);
// none is lost without a word.
#include <QImage>
#include <QString>

namespace OriginalFrames {

// Queues `frame` for `file`; the writer keeps the image it is given, so a
// frame over a driver's buffer must be handed over as a copy.
void write(const QImage& frame, const QString& file);
// Waits until every frame handed over is written or has failed.
void finish();
// Frames that could not be written since start.
int failures();

} // namespace OriginalFrames
