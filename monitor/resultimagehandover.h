#pragma once
// The hand-over of result images between the composer (resultimagecomposer.h),
// which composes and captions them, and the result-image thread, which
// writes them.
//
// Per camera and stage there are two slots, 0 for the NG image and 1 for the
// OK image, each holding the picture of the current verdict: an image of the
// camera's width x height in 32-bit pixels (0xffRRGGBB). Queuing a verdict
// shares its picture (or its NG and OK pair) with the stage's queue, without
// a copy; the slots are free for the next verdict at once, and a queued
// picture is never replaced by a later one nor changed by a caption drawn
// on its slot afterwards (the drawing detaches the slot's picture).
// gisSaveFail tells whether a picture of that kind waits in the queue. The
// slots, gisSaveFail, gFailIndex and the queues are guarded by
// pMutexSaveFail; every function here holds it for one flag, one picture or
// one queue change at a time.
//
// The queue is bounded: when more than kQueueDepth pictures of a stage wait,
// the oldest lone OK pictures give way (each is logged and counted). An NG
// picture, or a re-detection pair, is never dropped.
#include <QImage>
#include <QSize>
#include <QString>

namespace ResultImageHandover {

constexpr int kSlotNG = 0;
constexpr int kSlotOK = 1;
// Pictures that may wait per camera and stage before OK pictures give way.
constexpr int kQueueDepth = 4;

// One queued verdict: the NG picture, the OK picture or both (a re-detection
// pair), each with the region number for its file name.
struct Pending {
    QImage image[2];
    int regionIndex[2] = {0, 0};
    bool has(int slot) const { return !image[slot].isNull(); }
    bool isPair() const { return has(kSlotNG) && has(kSlotOK); }
};

// Sizes the slots of `camera` (every stage, both slots) for images of width x
// height, empties them and clears their flags and region numbers. A slot
// holds memory only while it holds a picture, so stages that never compose a
// result picture cost nothing. False for a camera or size out of range.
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

// Whether a picture of this slot's kind waits in the stage's queue.
bool isPending(int camera, int stage, int slot);
// Pictures waiting in the stage's queue (a pair counts two).
int queuedPictures(int camera, int stage);
// Whether any stage's queue is full (kQueueDepth pictures or more): its next
// verdict would drop a lone OK picture.
bool anyQueueFull();
// Lone OK pictures dropped because a queue was full, since start-up.
int droppedPictures();
// Puts `image` (converted to 32-bit RGB when needed; it must have the
// camera's size) in the slot, shared, not copied, and notes the stage's first
// NG region number (gFailIndex, or `regionIndex`) with it. False, and nothing
// changed, when the slot is not allocated or the size differs.
bool put(int camera, int stage, int slot, const QImage& image);
bool put(int camera, int stage, int slot, const QImage& image, int regionIndex);
// Whether the slot holds a picture (and so memory).
bool holds(int camera, int stage, int slot);
// The slot's picture (cleared, all 0, before its first picture and once the
// writer took it); a null image when the camera's slots are not sized.
QImage get(int camera, int stage, int slot);
// Takes the slot's picture out (null when it holds none), with its region
// number, leaving it empty: drawn on and put back, it is not copied.
QImage take(int camera, int stage, int slot, int* regionIndex);
// The cycle queues a verdict's composed pictures for writing: the NG slot,
// the OK slot or both (a re-detection pair, whose OK half is named with the
// NG half's region), as one entry, so that the writer sees a pair as a pair.
void setPending(int camera, int stage, bool ng, bool ok);

// Result-image thread: moves the oldest queued verdict of the stage into
// `out` and clears the flags of the kinds no longer waiting; a slot that
// still holds a picture taken lets go of it (it then reads as cleared). False
// when nothing waits.
bool takeNext(int camera, int stage, Pending& out);

// gFailIndex of the stage: 0 none, else the number (from 1) of the first NG region.
int failIndex(int camera, int stage);
// Sets gFailIndex to `region` when it is 0 (force: always).
void noteFailIndex(int camera, int stage, int region, bool force = false);
void clearFailIndex(int camera, int stage);

} // namespace ResultImageHandover
