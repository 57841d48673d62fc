#pragma once
// A picture that reports touches.
#include <QLabel>

class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, QPixmap pixmap);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};
