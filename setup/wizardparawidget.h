#pragma once
// The system parameter screen; created hidden by the main window.
#include <QWidget>

class WizardParaWidget : public QWidget {
    Q_OBJECT
public:
    explicit WizardParaWidget(QWidget* parent = nullptr);
};
