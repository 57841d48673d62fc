#include "touchguard.h"

#include "mapplication.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVector>
#include <QWidget>
#include <limits>

namespace {

const char* const kScreenProperty = "touchGuardedScreen";

// What is being delivered, outermost first.
QVector<QEvent::Type>& delivering()
{
    static QVector<QEvent::Type> types;
    return types;
}

qint64 replacedAt = std::numeric_limits<qint64>::min() / 2;
bool touchDown = false;  // a touch is under way
bool dropping = false;   // and it is dropped to its end

bool isInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

// Events that only follow from another one's handling (showing, laying out,
// painting, focus): they say nothing of why a screen came up.
bool isConsequence(QEvent::Type t)
{
    switch (t) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Paint:
    case QEvent::Expose:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::ZOrderChange:
    case QEvent::PlatformSurface:
    case QEvent::WinIdChange:
    case QEvent::WindowStateChange:
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::ParentChange:
    case QEvent::ParentAboutToChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::InputMethodQuery:
    case QEvent::CursorChange:
    case QEvent::ToolTipChange:
    case QEvent::ModifiedChange:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
    case QEvent::ScreenChangeInternal:
        return true;
    default:
        return false;
    }
}

// The screen came up while an input event was handled, not from a timer,
// a queued call or a box's own loop waiting inside that handling.
bool askedFor()
{
    const QVector<QEvent::Type>& types = delivering();
    for (int i = types.size() - 1; i >= 0; --i) {
        if (isConsequence(types[i]))
            continue;
        return isInput(types[i]);
    }
    return false;
}

bool watched(const QObject* receiver, const QEvent* e)
{
    if (!receiver->isWidgetType())
        return false;
    const auto* w = static_cast<const QWidget*>(receiver);
    if (w->property(kScreenProperty).toBool())
        return true;
    // A box coming up; one going leaves the screen the operator was on.
    return e->type() == QEvent::Show && w->isWindow() && w->windowType() == Qt::Dialog;
}

} // namespace

void TouchGuard::markScreen(QWidget* w)
{
    w->setProperty(kScreenProperty, true);
}

void TouchGuard::enter(const QEvent* e)
{
    delivering().append(e->type());
}

void TouchGuard::leave()
{
    if (!delivering().isEmpty())
        delivering().removeLast();
}

void TouchGuard::afterShowHide(const QObject* receiver, const QEvent* e)
{
    // The window system's own showing and hiding (mapping) is no change of
    // screen by the program.
    if (e->spontaneous() || !watched(receiver, e))
        return;
    if (!askedFor())
        screenReplaced();
}

void TouchGuard::screenReplaced()
{
    replacedAt = MApplication::clock();
    if (touchDown)
        dropping = true;
}

bool TouchGuard::quiet()
{
    return MApplication::clock() - replacedAt >= kQuietMs;
}

void TouchGuard::reset()
{
    replacedAt = std::numeric_limits<qint64>::min() / 2;
    touchDown = false;
    dropping = false;
}

bool TouchGuard::drops(const QEvent* e)
{
    // The window and then the widget see each event: the touch's state
    // changes at its first sight only.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        if (!touchDown) {
            touchDown = true;
            dropping = !quiet();
        }
        return dropping;
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchUpdate:
        return touchDown && dropping;
    case QEvent::MouseMove:
        // Moves without the finger down (a pointer's hover) pass.
        return touchDown && dropping && static_cast<const QMouseEvent*>(e)->buttons() != Qt::NoButton;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const bool dropped = touchDown && dropping;
        const bool ends = e->type() != QEvent::MouseButtonRelease
            || static_cast<const QMouseEvent*>(e)->buttons() == Qt::NoButton;
        if (ends) {
            touchDown = false;
            dropping = false;
        }
        return dropped;
    }
    default:
        return false;
    }
}
