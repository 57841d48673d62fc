#pragma once
// The shared on-screen numeric keypad (427 x 230): rows 1 2 3 4 / 5 6 7 8 /
// 9 0 BS Confirm. For a password target it shows its digits in a new random
// order at every opening. For a field with a range it is 40 px taller and
// shows the range ("30 - 9999") under its keys.
#include <QVector>
#include <QWidget>

class QButtonGroup;
class QDialog;
class ColorButton;
class QLabel;

class NumberInput : public QWidget {
    Q_OBJECT
public:
    explicit NumberInput(QWidget* parent = nullptr);
    ~NumberInput() override;

    bool replaceMode() const { return m_replace; }
    ColorButton* digitKey(int id) const;
    ColorButton* backspaceKey() const { return m_bs; }
    ColorButton* confirmKey() const { return m_confirm; }
    // The range line: shown under the keys when `range` is not empty.
    void setRangeText(const QString& range);
    QString rangeText() const;

    // Makes the keypad's confirm submit the login box (gpPasswordBox) while it
    // is shown. Every keypad connects itself when it is built; the login box
    // calls this once it exists, for the keypad of that moment.
    void connectLoginBox();

signals:
    void chkpassword();

public slots:
    void setContent(int id);
    void eraseContent();
    void eraseAll();
    void HideUpdate();

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QButtonGroup* m_group;
    ColorButton* m_bs;
    ColorButton* m_confirm;
    QLabel* m_range;
    bool m_replace = true;
};

// The ten digits 0 to 9, each once, in random order.
QVector<int> genRandomNumber();

// The process-wide pads; null while none exists (a pad clears its global as it
// is destroyed).
extern NumberInput* gpNumPad;
// The main window's login box; the keypad's confirm submits it while it is visible.
extern QDialog* gpPasswordBox;
