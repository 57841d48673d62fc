#include "windowactivation.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace WindowActivation {

namespace {

// A window that takes the focus when shown: a main window or a dialog; not a
// pad, tool window, pop-up, tooltip or splash.
bool takesActivation(const QWidget* w)
{
    if (!w->isWindow() || w->testAttribute(Qt::WA_ShowWithoutActivating) ||
        (w->windowFlags() & Qt::WindowDoesNotAcceptFocus))
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// A box that belongs above the screens: a dialog, a pad shown as a window of
// its own, a busy splash. Pop-ups and tooltips are stacked by the toolkit.
bool staysAbove(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool || type == Qt::SplashScreen;
}

// Boxes lower in the list are raised first and end up beneath the later
// ones: notices, then busy splashes, then boxes that wait for an answer
// (the one the event loop waits for last), then pads, which belong to the
// topmost box.
int layer(const QWidget* w)
{
    if (w->windowType() == Qt::Tool)
        return 4;
    if (w == QApplication::activeModalWidget())
        return 3;
    if (w->isModal())
        return 2;
    return w->windowType() == Qt::SplashScreen ? 1 : 0;
}

// Restacks every visible box above the screens, and gives the focus back to
// the one the event loop waits for; a notice leaves it to the screen.
void keepBoxesAbove()
{
    QList<QWidget*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && staysAbove(w))
            boxes << w;
    std::stable_sort(boxes.begin(), boxes.end(), [](QWidget* a, QWidget* b) { return layer(a) < layer(b); });
    for (QWidget* box : boxes)
        box->raise();
    QWidget* waiting = QApplication::activeModalWidget();
    if (waiting && waiting->isVisible() && takesActivation(waiting))
        waiting->activateWindow();
}

void shown(QWidget* w)
{
    if (staysAbove(w)) {
        w->raise();
        // Pads of this box shown as windows of their own stay on it.
        for (QWidget* child : w->findChildren<QWidget*>())
            if (child->isWindow() && child->isVisible() && child->windowType() == Qt::Tool)
                child->raise();
        if (takesActivation(w))
            w->activateWindow();
        return;
    }
    if (takesActivation(w))
        w->activateWindow();
    keepBoxesAbove();
}

void hidden(QWidget* w)
{
    if (!takesActivation(w))
        return;
    // A dialog that hides while no other window is active hands the focus
    // back to the window it came from.
    const QWidget* active = QApplication::activeWindow();
    if (active && active != w)
        return;
    // The owner still counts as active through its dialog, so activateWindow()
    // would do nothing: the request goes to its native window directly.
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && takesActivation(owner) && owner->windowHandle())
        owner->windowHandle()->requestActivate();
}

} // namespace

void afterEvent(QObject* receiver, const QEvent* e)
{
    if (!receiver->isWidgetType())
        return;
    auto* w = static_cast<QWidget*>(receiver);
    if (!w->isWindow())
        return;
    switch (e->type()) {
    case QEvent::Show:
        shown(w);
        break;
    case QEvent::Hide:
        hidden(w);
        break;
    case QEvent::ZOrderChange:
        // A screen raised over the boxes.
        if (w->isVisible() && !staysAbove(w))
            keepBoxesAbove();
        break;
    default:
        break;
    }
}

} // namespace WindowActivation
