/*
 * Watches a screen's events and ends a still-open modal box with a set result once the screen is
 * hidden. The QPointer fields become null if the screen or box is destroyed, and the filter then
 * does nothing.
 */
#include "closedwithscreen.h"

#include <QDebug>
#include <QEvent>
#include <QWidget>

ClosedWithScreen::ClosedWithScreen(QWidget* s, QDialog* b, int r) : screen(s), box(b), result(r)
{
    if (screen)
        screen->installEventFilter(this);
}

ClosedWithScreen::~ClosedWithScreen()
{
    if (screen)
        screen->removeEventFilter(this);
}

bool ClosedWithScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == screen && event->type() == QEvent::Hide && box && box->isVisible()) {
        qInfo().noquote() << "a box left open on a screen that was taken away is closed unanswered:"
                          << box->metaObject()->className();
        wasClosed = true;
        box->done(result);
    }
    // The hide event is not consumed, so it still reaches the screen.
    return QObject::eventFilter(watched, event);
}
