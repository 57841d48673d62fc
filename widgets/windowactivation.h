#pragma once
// The panel runs without a window manager: nothing activates a window that
// appears, and a touch on a field of an inactive window only activates it
// (the pad opens on the second touch). So every window that takes the focus
// activates itself when shown, and when the active one hides, the window it
// belongs to becomes active again. The application object calls these for
// every show and hide.
class QObject;
class QEvent;

namespace WindowActivation {

// After a Show or Hide event of `receiver` has been handled.
void afterEvent(QObject* receiver, const QEvent* e);

} // namespace WindowActivation
