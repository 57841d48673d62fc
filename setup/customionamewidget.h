#pragma once
// The input and output functions screen: which machine function is wired to
// each of the eight physical inputs and outputs of the IO board. Its values
// are the IO assignment page's inFunction and outFunction; Confirm writes
// them into the working copy gpWParaBak (ioFunction: inputs, then outputs),
// retitles the IO page and returns to the parameter screen. A stored value
// outside the names is shown, and kept, as function 0. Made hidden by the
// main window; centred on it at every show.
#include <QWidget>

class ColorButton;
class ComboBox;
class IOWidget;
class QGridLayout;
class QLabel;
class WizardParaWidget;

class CustomIONameWidget : public QWidget {
    Q_OBJECT
public:
    explicit CustomIONameWidget(QWidget* parent = nullptr);
    // Selects the IO page's functions.
    void init();

    ComboBox* inputCombo(int i) const { return i >= 0 && i < 8 ? comboIn[i] : nullptr; }
    ComboBox* outputCombo(int i) const { return i >= 0 && i < 8 ? comboOut[i] : nullptr; }
    QLabel* inputLabel(int i) const { return i >= 0 && i < 8 ? labelIn[i] : nullptr; }
    QLabel* outputLabel(int i) const { return i >= 0 && i < 8 ? labelOut[i] : nullptr; }
    ColorButton* confirmButton() const { return btnConfirm; }

public slots:
    void accept();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    WizardParaWidget* screen = nullptr;
    IOWidget* ioWidget = nullptr;
    ComboBox* comboIn[8] = {};
    ComboBox* comboOut[8] = {};
    QLabel* labelIn[8] = {};
    QLabel* labelOut[8] = {};
    ColorButton* btnConfirm;
    QGridLayout* layout;
};
