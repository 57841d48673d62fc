/*
 * Builds the camera reassignment dialog. Each camera view gets one selector offering every camera
 * number, and a change is written into the shared gCamNO table through SetCameraNO. Confirm checks
 * that table for duplicates before storing or going back. The number of views is numCamera clamped
 * to 0..kMax, and gCamNO starts as the identity, so an unchanged dialog passes the check.
 * paintEvent draws each row's caption left of its selector, shrinking the font until the caption
 * fits.
 */
#include "widgetchangecamera.h"

#include "cameraregistry.h"
#include "colorbutton.h"
#include "combobox.h"
#include "main.h"
#include "panelstyle.h"
#include "setuptexts.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QFontMetrics>
#include <QPainter>

using PanelStyle::message;

namespace {

// Each call returns a new 32-px font, so paintEvent can shrink its own copy without touching the
// selectors' font.
QFont captionFont()
{
    QFont f(QStringLiteral("times"));
    f.setPixelSize(32);
    f.setWeight(2);
    return f;
}

} // namespace

WidgetChangeCamera::WidgetChangeCamera(QWidget* parent) : QWidget(parent)
{
    // With gLan 3 the dialog is 750 px wide instead of 550 and the selectors start at x 375
    // instead of 360. paintEvent repeats that offset for the caption room.
    const bool ja = gLan == 3;
    const int w = ja ? 750 : 550;
    setGeometry(PanelStyle::showWidth() / 2 - w / 2, PanelStyle::showHeight() / 2 - 280, w, 560);
    // More cameras than kMax (8) still give only 8 rows, because combo has kMax slots.
    views = qBound(0, numCamera, kMax);
    for (int i = 0; i < views; ++i) {
        combo[i] = new ComboBox(this);
        combo[i]->setFont(captionFont());
        for (int j = 0; j < views; ++j)
            combo[i]->addItem(message(Msg::CameraNo).arg(j + 1));
        combo[i]->setItemHeight(50);
        combo[i]->setGeometry(ja ? 375 : 360, 10 + 60 * i, 160, 50);
        // Each row starts at its own number, and gCamNO is reset to match, so building the dialog
        // drops an earlier unconfirmed choice. The connections are made after this loop, so these
        // initial selections do not reach SetCameraNO.
        combo[i]->setCurrentIndex(i);
        gCamNO[i] = i;
    }
    for (int i = 0; i < views; ++i)
        connect(combo[i], QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, i](int number) { SetCameraNO(i, number); });
    btnOK = new ColorButton(message(Msg::Confirm), this, 3);
    btnOK->setGeometry(30, 490, w - 60, 50);
    connect(btnOK, &QPushButton::clicked, this, &WidgetChangeCamera::SlotOK);
    // The new order takes effect at the next start: the power-off question.
    afterSave = [this] {
        if (WizardParaWidget* screen = parameterScreen())
            screen->SlotShutDown();
    };
    hide();
}

// The parameter screen is looked for as a direct child of this dialog's parent, that is, a
// sibling. The result is null when there is no parent or no such child.
WizardParaWidget* WidgetChangeCamera::parameterScreen() const
{
    const QWidget* p = parentWidget();
    return p ? p->findChild<WizardParaWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void WidgetChangeCamera::SetCameraNO(int view, int number)
{
    // Views outside 0..kMax-1 are ignored.
    if (view >= 0 && view < kMax)
        gCamNO[view] = number;
}

void WidgetChangeCamera::SlotOK()
{
    auto warn = [](const QString& text) {
        if (gpWarnBox) {
            gpWarnBox->setText(text);
            gpWarnBox->exec();
        }
    };
    // Each pair is compared once. With gCamNO {0,1,1}, the pair (1,2) clashes and the warning
    // names number 2, since the stored numbers are 0-based.
    for (int i = 0; i < views; ++i)
        for (int j = i + 1; j < views; ++j)
            if (gCamNO[i] == gCamNO[j]) {
                warn(message(Msg::RepeatingPleaseRevise).arg(gCamNO[i] + 1));
                return;
            }
    if (gisUseSimulateCamera) {
        warn(SetupTexts::text(SetupTexts::SimulatedCamerasKept));
        // Nothing to store: back to the parameter screen.
        hide();
        if (WizardParaWidget* screen = parameterScreen()) {
            screen->show();
            screen->raise();
        }
        return;
    }
    // The dialog leaves before storing, and afterSave is skipped when it is unset.
    hide();
    SaveSN(0);
    if (afterSave)
        afterSave();
}

void WidgetChangeCamera::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PanelStyle::drawBackground(p, rect());
    p.setPen(Qt::yellow);
    // The caption ends before its selector: a smaller size where it would
    // run under it.
    const int room = (gLan == 3 ? 375 : 360) - 25;
    // room is 335 px, or 350 with gLan 3. The size drops one pixel at a time from 32 and stops at
    // 12 even when the caption still overflows.
    for (int i = 0; i < views; ++i) {
        const QString caption = message(Msg::CameraSwitchesTo).arg(i + 1);
        QFont f = captionFont();
        while (f.pixelSize() > 12 && QFontMetrics(f).horizontalAdvance(caption) > room)
            f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.drawText(QRect(20, 10 + 60 * i, room, 50), Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
}
