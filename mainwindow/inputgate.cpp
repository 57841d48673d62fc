#include "inputgate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWindow>

namespace {

// A copy of an input event, or null for any other event.
QEvent* copyOfInput(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return new QMouseEvent(*static_cast<const QMouseEvent*>(e));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return new QTouchEvent(*static_cast<const QTouchEvent*>(e));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return new QKeyEvent(*static_cast<const QKeyEvent*>(e));
    case QEvent::Wheel:
        return new QWheelEvent(*static_cast<const QWheelEvent*>(e));
    default:
        return nullptr;
    }
}

} // namespace

InputGate::InputGate(std::function<bool()> closed_, std::function<QString()> screen_, QObject* parent)
    : QObject(parent), closed(std::move(closed_)), screen(std::move(screen_)), poll(new QTimer(this))
{
    // The batch's end comes by the event loop; the gate looks soon after.
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [this] { deliver(); });
    QCoreApplication::instance()->installEventFilter(this);
}

InputGate::~InputGate()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool InputGate::eventFilter(QObject* watched, QEvent* event)
{
    if (event == delivering || !watched->isWindowType())
        return false;
    // Once input waits, all that follows waits behind it, in its order.
    if (held.isEmpty() && !closed())
        return false;
    QEvent* copy = copyOfInput(event);
    if (!copy)
        return false;
    if (held.isEmpty())
        heldScreen = screen();
    auto h = std::make_shared<Held>();
    h->window = static_cast<QWindow*>(watched);
    h->event.reset(copy);
    held.append(h);
    poll->start();
    return true;
}

void InputGate::deliver()
{
    // Delivering may run a nested event loop (a box the touch opened); the
    // rest is delivered from there, still in its order.
    while (!held.isEmpty() && !closed()) {
        if (screen() != heldScreen) {
            held.clear();
            break;
        }
        const std::shared_ptr<Held> h = held.takeFirst();
        if (!h->window)
            continue;
        const QEvent* before = delivering;
        delivering = h->event.get();
        QCoreApplication::sendEvent(h->window, h->event.get());
        delivering = before;
    }
    if (held.isEmpty())
        poll->stop();
}
