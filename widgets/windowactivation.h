#pragma once
// The panel runs without a window manager: nothing stacks or activates a
// window that appears. A box created before the full-screen main window
// would be mapped beneath it, invisible yet modal, and a touch on a field of
// an inactive window only activates it (the pad opens on the second touch).
// So every box (dialog, pad, busy splash) is raised when shown and stays
// above the screens, however they are shown or raised later; every window
// that takes the focus activates itself when shown, and when the active one
// hides, the window it belongs to becomes active again. The application
// object calls afterEvent for every show, hide and change of stacking.
class QObject;
class QEvent;

namespace WindowActivation {

// After a Show, Hide or ZOrderChange event of `receiver` has been handled.
void afterEvent(QObject* receiver, const QEvent* e);

} // namespace WindowActivation
