#pragma once
// A touch meant for one screen must not act on another that replaced it
// without the operator asking: the alarm editor opening (or closing) under
// the finger, a warning box coming up. When such a screen appears, the touch
// already under way is dropped to its end, and every touch that begins
// within kQuietMs after it is dropped whole. A screen or box that comes up
// as the answer to the touch being handled (a question after a button) is
// asked for and changes nothing.
//
// Boxes (dialog windows) are watched by themselves; a screen that is a plain
// widget is watched once marked with markScreen. The application object
// feeds every event through enter/leave and asks drops() before delivering
// an input event. GUI thread only.
#include <QtGlobal>

class QEvent;
class QObject;
class QWidget;

class TouchGuard {
public:
    static constexpr qint64 kQuietMs = 500;

    // The widget's showing and hiding replaces the screen beneath it.
    static void markScreen(QWidget* w);

    // Around the delivery of every event (nesting as delivery nests).
    static void enter(const QEvent* e);
    static void leave();
    // After a Show or Hide of `receiver` has been handled.
    static void afterShowHide(const QObject* receiver, const QEvent* e);
    // True when this input event must not reach any widget.
    static bool drops(const QEvent* e);

    // A screen was replaced without being asked for (also called by
    // afterShowHide).
    static void screenReplaced();
    // No touch would be dropped if it began now.
    static bool quiet();
    // Forgets every state (tests).
    static void reset();
};
