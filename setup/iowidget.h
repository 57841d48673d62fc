#pragma once
// The IO assignment page: a cycle of 2 to 8 detection stages laid out on the
// IO board, for each stage its trigger input, its outputs and its cut mode.
// Rules kept while the operator edits: every output belongs to at most one
// stage and every output of a stage is higher than every output of an
// earlier stage; trigger inputs never decrease from one stage to the next.
// Confirm writes the layout into the working copy gpWParaBak (it reaches the
// live parameters with the parameter screen's commit) and refuses, with
// message 512, while the highest output in use belongs to no stage.
//
// A child of the parameter screen, made hidden with it; stored values
// outside the ranges the page produces are shown as "none" (outputs), input
// 0, cut mode 0 and function 0, never used as indices.
#include <QWidget>

class ColorButton;
class ComboBox;
class IOCheckComBO;
class WizardParaWidget;

class IOWidget : public QWidget {
    Q_OBJECT
public:
    explicit IOWidget(WizardParaWidget* parent);

    static constexpr int kRows = 8;

    // Loads the stored layout from gpWPara and hides the page.
    void initIOWidget();
    void ResetOutput();
    // Retitles inputs and outputs after their functions changed.
    void ResetIOName();

    // The name of physical input j / output k by the function wired to it.
    QString inputName(int j) const;
    QString outputName(int k) const;

    IOCheckComBO* row(int i) const { return i >= 0 && i < kRows ? rows[i] : nullptr; }
    ComboBox* stageCountCombo() const { return comboNum; }
    ColorButton* resetButton() const { return btnReset; }
    ColorButton* confirmButton() const { return btnConfirm; }

    int detectNum = 2;
    int outStage[8];
    int cutMode[8];
    int inFunction[8];
    int outFunction[8];

public slots:
    void reset();
    void accept();
    void SlotChangeDetectNum(int index);
    void SlotClickCheckBox(int Detect, int NO, int state);
    void SlotChangeTrigin(int Detect, int index);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // Disables the boxes that a ticked box (row r, output c) excludes.
    void exclude(int r, int c, bool enable);

    ComboBox* comboNum;
    ColorButton* btnReset;
    ColorButton* btnConfirm;
    IOCheckComBO* rows[kRows] = {};
    WizardParaWidget* screen;
};
