#pragma once
// The camera number assignment; created hidden by the main window.
#include <QWidget>

class WidgetChangeCamera : public QWidget {
    Q_OBJECT
public:
    explicit WidgetChangeCamera(QWidget* parent = nullptr);
};
