#pragma once
// Simulated touches on a widget: a press, moves with the finger down, and a
// release, as the panel's touch screen delivers them.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace panel {

inline void sendTouch(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void press(QWidget* w, QPoint at) { sendTouch(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
inline void move(QWidget* w, QPoint at) { sendTouch(w, QEvent::MouseMove, at, Qt::LeftButton); }
inline void release(QWidget* w, QPoint at) { sendTouch(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }

inline void drag(QWidget* w, QPoint from, QPoint to, int steps = 4)
{
    press(w, from);
    for (int i = 1; i <= steps; ++i)
        move(w, from + (to - from) * i / steps);
    release(w, to);
}

inline void tap(QWidget* w, QPoint at)
{
    press(w, at);
    release(w, at);
}

} // namespace panel
