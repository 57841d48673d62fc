#pragma once
// One stage row of the IO assignment page: the input that triggers the
// stage, a box per output (ticked: the output belongs to this stage) and the
// stage's cut mode. Titles come from the functions wired to the physical
// inputs and outputs (the page's inFunction and outFunction).
#include <QWidget>

class CheckBox;
class ComboBox;
class IOWidget;
class QHBoxLayout;
class QLabel;

class IOCheckComBO : public QWidget {
    Q_OBJECT
public:
    // A non-empty title adds a label at the row's start; `boxes` is 8 on the page.
    IOCheckComBO(IOWidget* page, const QString& title, int boxes);

    static constexpr int kBoxes = 8;

    // Fills the trigger combo with inputs first..n-1 and shows boxes 0..n-1.
    void SetIONum(int n, int first);
    // Fills the trigger combo with inputs first..(stages-1); the trigger is
    // raised to `first` when below it; reports the trigger on.
    void updateTriginCombo(int first);
    // Retitles the trigger entries and the boxes.
    void resetName();
    // false: the box is cleared (reporting), cannot be ticked and is grey;
    // true: it can be ticked again and is yellow.
    void setCheckdisable(int k, bool enable);
    bool getCheckComboStatus(int k) const;
    void setCheckComboStatus(int k, bool on);
    bool isCheckable(int k) const;

    ComboBox* triggerCombo() const { return trigCombo; }
    ComboBox* cutModeCombo() const { return cutCombo; }
    CheckBox* box(int k) const { return k >= 0 && k < kBoxes ? check[k] : nullptr; }

    int detect = 0;    // the row's stage 0..7
    int trigIn = 0;    // the input that triggers the stage
    int trigStart = 0; // the input of the trigger combo's entry 0

signals:
    void clickeCheckBox(int detect, int output, int state);
    void changeTrigin(int detect, int input);

public slots:
    void Slotclick0(int state) { Slotclick(0, state); }
    void Slotclick1(int state) { Slotclick(1, state); }
    void Slotclick2(int state) { Slotclick(2, state); }
    void Slotclick3(int state) { Slotclick(3, state); }
    void Slotclick4(int state) { Slotclick(4, state); }
    void Slotclick5(int state) { Slotclick(5, state); }
    void Slotclick6(int state) { Slotclick(6, state); }
    void Slotclick7(int state) { Slotclick(7, state); }
    void SlotChangeTrigin(int index);
    void SlotChangeCutMode(int mode);

private:
    void Slotclick(int k, int state);
    void fillTrigger(int first, int last);

    QLabel* titleLabel = nullptr;
    ComboBox* trigCombo;
    ComboBox* cutCombo;
    CheckBox* check[kBoxes] = {};
    IOWidget* page;
    QHBoxLayout* layout;
};
