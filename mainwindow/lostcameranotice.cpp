/*
 * Turns camera liveness into a bitmask and shows the warning box once per new loss, forgetting
 * cameras that came back; allBack clears all and hides the box only if it still shows the loss
 * text.
 */
#include "lostcameranotice.h"

#include "cammerwidget.h"
#include "panelstyle.h"
#include "warnbox.h"

#include <QDebug>

namespace {
QString lostText()
{
    return PanelStyle::message(Msg::WarningTheCameraIsUnavailablePleaseCheck);
}
} // namespace

unsigned LostCameraNotice::gone(CammerWidget* const* views, int count)
{
    unsigned mask = 0;
    // The mask has one bit per camera, so at most 32 are checked.
    for (int i = 0; i < count && i < 32; ++i)
        if (views[i] && !views[i]->isAlive)
            mask |= 1u << i;
    return mask;
}

void LostCameraNotice::report(unsigned lost)
{
    // Example: told 0b011, lost 0b110 gives fresh 0b100; told becomes 0b010, then 0b110 below.
    const unsigned fresh = lost & ~toldMask;
    toldMask &= lost;
    if (!fresh || !gpWarnBox)
        return;
    // Without a warning box, fresh losses stay untold and are reported on a later call.
    toldMask |= fresh;
    qWarning("camera loss told to the operator (cameras gone: 0x%x)", lost);
    gpWarnBox->setText(lostText());
    gpWarnBox->show();
}

void LostCameraNotice::allBack()
{
    toldMask = 0;
    // A box since given another text stays for what it tells.
    if (gpWarnBox && gpWarnBox->isVisible() && gpWarnBox->text() == lostText())
        gpWarnBox->hide();
}
