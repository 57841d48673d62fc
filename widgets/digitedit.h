#pragma once
// An edit whose keypad digits build an integer held elsewhere (value x 10 +
// digit; backspace value / 10), with an optional unit shown after the centred
// number. The digits build on what was typed, and the edit shows them as
// typed; the holder keeps the value within its range at every key and
// re-checks it when the edit is left (focusOut), and the edit shows the held
// value again when the entry ends.
#include "edit.h"

class QLabel;

class DigitEdit : public Edit {
    Q_OBJECT
public:
    DigitEdit(int flags, const QString& unit, QWidget* holder);

    void addValue(QString key, bool replace) override;
    void deleteValue(bool& emptied) override;
    QLabel* unitLabel() const { return m_unit; }
    // The holder's range, in the holder's text.
    QString entryRange() const override;

signals:
    void focusOut();

public slots:
    void ChangeLabelP(QString text);

protected:
    virtual int heldValue() const = 0;
    virtual void setHeldValue(int v) = 0;
    // The holder's text of a value; null when the holder leaves its text alone.
    virtual QString heldText(int v) const = 0;
    // Shows the held value (no check, no signal).
    virtual void showHeld() = 0;
    virtual void heldBounds(int& low, int& high) const = 0;
    void focusOutEvent(QFocusEvent* e) override;
    void beginEntry() override;
    void applyEntry() override;

private:
    // Shows the number typed so far.
    void showTyped();

    QLabel* m_unit = nullptr;
    int m_typed = 0;
};
