#pragma once
// The input and output functions screen; created hidden by the main window.
#include <QWidget>

class CustomIONameWidget : public QWidget {
    Q_OBJECT
public:
    explicit CustomIONameWidget(QWidget* parent = nullptr);
    // Fills the screen from the settings.
    void init();
};
