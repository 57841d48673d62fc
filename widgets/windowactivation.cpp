#include "windowactivation.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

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

} // namespace

void afterEvent(QObject* receiver, const QEvent* e)
{
    if (e->type() != QEvent::Show && e->type() != QEvent::Hide)
        return;
    if (!receiver->isWidgetType())
        return;
    auto* w = static_cast<QWidget*>(receiver);
    if (!takesActivation(w))
        return;
    if (e->type() == QEvent::Show) {
        w->activateWindow();
        return;
    }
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

} // namespace WindowActivation
