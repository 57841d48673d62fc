#pragma once
// Where a pad opens for a touched field: next to the field inside the field's
// container (below it, or above it near the bottom of the display), kept
// within the container; moved to the nearest place that hides neither the
// field nor the controls the field names (Edit::setPadKeepsClear) when that
// place would hide one of them. For a field of a dialog the pad never covers one of
// that dialog's buttons: when every place inside would, the pad opens as a
// small window of its own just outside the dialog (below, above, right or
// left of it, whichever lies on the display).
class QWidget;

namespace PadPlacement {

// Reparents `pad` and moves it to its place for `field` (Edit flags `flags`
// choose the container); does not show it. False when the field has no
// container.
bool place(QWidget* field, int flags, QWidget* pad);

} // namespace PadPlacement
