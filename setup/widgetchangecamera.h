#pragma once
// Camera reassignment: for each camera view in use, the camera number its
// camera gets from the next start on (gCamNO). Confirm refuses a number
// chosen twice; otherwise it stores the cameras' serial numbers under their
// new numbers in "SN.db" (SaveSN) and hands over to `afterSave` (the power-off
// question of the parameter screen). While simulated cameras stand in, their
// serial numbers would replace the real ones, so nothing is stored then and
// the parameter screen comes back.
// Made hidden by the main window, for the views of that moment; left only
// through Confirm.
#include <QWidget>
#include <functional>

class ColorButton;
class ComboBox;
class WizardParaWidget;

class WidgetChangeCamera : public QWidget {
    Q_OBJECT
public:
    explicit WidgetChangeCamera(QWidget* parent = nullptr);

    ComboBox* selector(int view) const { return view >= 0 && view < kMax ? combo[view] : nullptr; }
    ColorButton* confirmButton() const { return btnOK; }

    // What follows a stored reassignment: the parameter screen's power-off
    // question.
    std::function<void()> afterSave;

public slots:
    void SetCameraNO(int view, int number);
    void SlotOK();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    WizardParaWidget* parameterScreen() const;

    static constexpr int kMax = 8;
    ComboBox* combo[kMax] = {};
    ColorButton* btnOK;
    int views = 0;
};
