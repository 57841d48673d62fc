#pragma once
// Composing the result images on the GUI thread: the judged frame annotated
// with the verdict, the region outlines, each region's limit and measured
// value and the defect boxes, later with the way the operator cleared the
// alarm. The composed image goes to the hand-over (resultimagehandover.h).
#include <QImage>

class CammerWidgetBase;

namespace ResultImageComposer {

// The view's judged frame (inspectImage, after positioning) as a 32-bit
// image: colour frames copied, grey
// frames expanded. Null before the view has buffers.
QImage frameImage(const CammerWidgetBase& view);

// The annotated image of `stage` for slot 0 (NG) or 1 (OK). `doorTriggered`
// adds the safety-door title. *firstNG (when given) receives the number, from
// 1, of the first NG region, 0 when none.
QImage compose(const CammerWidgetBase& view, int stage, int slot, bool doorTriggered, int* firstNG = nullptr);

// Composes the image of `camera`'s view into its slot (false when the view or
// slot has no buffer); pictures already queued for the writer are not
// touched. An NG image notes its first NG region for the file name; an OK
// image keeps the region of the NG image it pairs with.
bool save(const CammerWidgetBase& view, int camera, int stage, int slot, bool doorTriggered);

// The alarm-clearing caption for a result state: draws it on `image` and
// returns the state that follows (unchanged, and nothing drawn, for a state
// without caption).
int addCaption(QImage& image, int resultState);
// addCaption on the image in the slot, the picture of the current verdict.
void updateCaption(int camera, int stage, int slot, int& resultState);

} // namespace ResultImageComposer
