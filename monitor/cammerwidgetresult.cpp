// Result images of the view: composed from the judged frame and handed over to
// the result-image writer (resultimagecomposer.h, resultimagehandover.h).
#include "cammerwidget.h"

#include "panelwindow.h"
#include "resultimagecomposer.h"

void CammerWidget::SaveFailImage(int stage, int kind)
{
    ResultImageComposer::save(*this, cameraNo, stage, kind, win && win->doorTrigger);
}

void CammerWidget::UpdateFailImage(int stage, int kind)
{
    if (!win || stage < 0 || stage >= kStages)
        return;
    ResultImageComposer::updateCaption(cameraNo, stage, kind, win->resultState[cameraNo][stage]);
}
