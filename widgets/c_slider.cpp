/*
 * A horizontal slider with a fixed style sheet that, on release, sets its value from the release
 * point and reports it through cChgValue.
 */
#include "c_slider.h"

#include <QMouseEvent>

C_Slider::C_Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setStyleSheet(
        "QSlider{border-color: #bcbcbc;}QSlider::groove:horizontal {border: 1px solid #999999;height: 10px}"
        "QSlider::handle:horizontal {width: 8px;background: rgb(0, 160, 230); margin: -7px -7px -7px -7px;border-radius: 1px;}"
        "QSlider::sub-page:horizontal{background: qlineargradient(spread:pad, x1:0, y1:1, x2:0, y2:0, stop:0 #439cf3, "
        "stop:0.25 #439cf3, stop:0.5 #439cf3, stop:1 #439cf3);}"
        "QSlider::add-page:horizontal{background: qlineargradient(spread:pad, x1:0, y1:1, x2:0, y2:0, stop:0 #bcbcbc, "
        "stop:0.25 #bcbcbc, stop:0.5 #bcbcbc, stop:1 #bcbcbc);}");
}

void C_Slider::mouseReleaseEvent(QMouseEvent* e)
{
    const int w = width();
    if (w > 0) {
        // Releases within a fiftieth of the width of an end, or outside the widget, snap to that
        // end: w 500 gives edge 10, so x 495 becomes 500 and the value the maximum.
        const int edge = w / 50;
        int x = e->localPos().toPoint().x();
        if (x > w - edge)
            x = w;
        else if (x < edge)
            x = 0;
        setValue(int(qint64(maximum() - minimum()) * x / w + minimum()));
    }
    // Emitted even when the width is zero and the value was left alone.
    emit cChgValue(value());
    QSlider::mouseReleaseEvent(e);
}
