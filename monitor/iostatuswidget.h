#pragma once
// The IO lamp strip along the top of the screen: inputs 0..3 and outputs 0..3
// (and the region channels in ejector-pulse mode), with the access level.
#include <QWidget>

class IOStatusWidget : public QWidget {
    Q_OBJECT
public:
    explicit IOStatusWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
