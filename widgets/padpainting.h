#pragma once
class QPaintEvent;
class QWidget;

namespace PadPainting {
// Both pads: a light translucent face with a 1-px dark border.
void paint(QWidget* pad, QPaintEvent* e);
}
