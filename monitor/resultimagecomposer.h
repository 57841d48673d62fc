#pragma once
// Composing the result images: the judged frame annotated with the verdict,
// the region outlines, each region's limit and measured value and the defect
// boxes, later with the way the operator cleared the alarm. The composed
// image goes to the hand-over (resultimagehandover.h).
//
// The GUI thread only notes what a picture shows (save, updateCaption,
// setPending); the composer's own thread copies the frame, draws and hands
// the picture over, one request after another in the order they were made.
// The frame is copied once, into the picture that is drawn on, put in its
// slot, queued and written. Until that copy is made the view's judged frame
// must stay as it is: whatever writes it waits first (waitFrameCopied).
#include <QImage>

class CammerWidgetBase;

namespace ResultImageComposer {

// The view's judged frame (inspectImage, after positioning) as a 32-bit
// image: colour frames copied, grey frames expanded. Null before the view
// has buffers.
QImage frameImage(const CammerWidgetBase& view);

// The annotated image of `stage` for slot 0 (NG) or 1 (OK), composed on the
// calling thread. `doorTriggered` adds the safety-door title. *firstNG (when
// given) receives the number, from 1, of the first NG region, 0 when none.
QImage compose(const CammerWidgetBase& view, int stage, int slot, bool doorTriggered, int* firstNG = nullptr);

// Has the image of `camera`'s view composed into its slot (false, and
// nothing asked, when the view or slot has no buffer); pictures already
// queued for the writer are not touched. An NG image notes its first NG
// region for the file name at once; an OK image keeps the region of the NG
// image it pairs with.
bool save(const CammerWidgetBase& view, int camera, int stage, int slot, bool doorTriggered);

// The alarm-clearing caption for a result state: draws it on `image` and
// returns the state that follows (unchanged, and nothing drawn, for a state
// without caption).
int addCaption(QImage& image, int resultState);
// The state that follows at once; the caption is drawn on the slot's
// picture, the picture of the current verdict, after what was asked before.
void updateCaption(int camera, int stage, int slot, int& resultState);
// Queues the slots' pictures for the writer (ResultImageHandover::setPending)
// after what was asked before.
void setPending(int camera, int stage, bool ng, bool ok);

// Waits until everything asked is done.
void finish();
// Waits until the composer holds its own copy of every frame of the view it
// was asked to compose.
void waitFrameCopied(const CammerWidgetBase& view);

} // namespace ResultImageComposer
