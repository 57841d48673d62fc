#pragma once
// The hardware description screen; created hidden by the main window.
#include <QWidget>

class HardwareConfigurationWidget : public QWidget {
    Q_OBJECT
public:
    explicit HardwareConfigurationWidget(QWidget* parent = nullptr);
};
