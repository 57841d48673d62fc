#pragma once
// A styled slider that jumps to the released point.
#include <QSlider>

class C_Slider : public QSlider {
    Q_OBJECT
public:
    explicit C_Slider(QWidget* parent = nullptr);

signals:
    void cChgValue(int value);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};
