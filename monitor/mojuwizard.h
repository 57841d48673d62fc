#pragma once
#include "mojuwizardbase.h"

// The main window. Builds the rest of the system in its constructor.
class MoJuWizard : public MoJuWizardBase {
    Q_OBJECT
public:
    explicit MoJuWizard(QWidget* parent = nullptr);
};
