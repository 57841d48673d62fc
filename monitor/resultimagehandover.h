#pragma once
// The hand-over of result images between the GUI thread, which composes them
// in the camera views, and the result-image thread, which writes them.
//
// Per camera and stage there are two slots, 0 for the NG image and 1 for the
// OK image, each a buffer of the camera's width x height 32-bit pixels
// (0xffRRGGBB) in gpFailImage. A slot is empty, composed (buffer written, flag
// clear) or pending (gisSaveFail set by the cycle). gpFailImage, gisSaveFail
// and gFailIndex are guarded by pMutexSaveFail; every function here holds it
// for one flag or one buffer copy at a time.
//
// A pending slot belongs to the result-image thread until it has taken the
// image: put() refuses to overwrite it, so a queued image is never replaced by
// a later one before it is written.
#include <QImage>
#include <QSize>
#include <QString>

namespace ResultImageHandover {

constexpr int kSlotNG = 0;
constexpr int kSlotOK = 1;

// Allocates the buffers of `camera` (every stage, both slots) for images of
// width x height and clears their flags and region numbers. Buffers of the
// same size are kept; false for a camera or size out of range.
bool allocate(int camera, int width, int height);
// Frees every buffer (the window's end; the writer must be stopped first).
void releaseAll();
// Size the camera's buffers hold; empty before allocate().
QSize imageSize(int camera);

// The result folder of a camera, stage and kind (slot numbers): the absolute
// form of "./alarmimage//camera<c+1>//detect<s+1>//NG" or "...//OK".
QString folderPath(int camera, int stage, int kind);
// Creates the NG and OK folders of every stage of the camera.
bool makeFolders(int camera);

bool isPending(int camera, int stage, int slot);
// Copies `image` (converted to 32-bit RGB when needed; it must have the
// camera's size) into the slot and notes the stage's first NG region number
// (gFailIndex) with it. False, and nothing changed, when the slot is pending,
// not allocated or the size differs.
bool put(int camera, int stage, int slot, const QImage& image);
// A copy of the slot's buffer; a null image when not allocated.
QImage get(int camera, int stage, int slot);
// The cycle queues composed slots for writing: the NG slot, the OK slot or
// both (a re-detection pair), under one lock, so that the writer sees a pair
// as a pair.
void setPending(int camera, int stage, bool ng, bool ok);

// Result-image thread: when the slot is pending, copies its image into `out`
// (reallocated only when it lacks the camera's size and 32-bit format), gives the region number noted with it
// and clears the flag. False when the slot is not pending.
bool take(int camera, int stage, int slot, QImage& out, int* regionIndex);

// gFailIndex of the stage: 0 none, else the number (from 1) of the first NG region.
int failIndex(int camera, int stage);
// Sets gFailIndex to `region` when it is 0 (force: always).
void noteFailIndex(int camera, int stage, int region, bool force = false);
void clearFailIndex(int camera, int stage);

} // namespace ResultImageHandover
