#pragma once
// An edit whose keypad digits build an integer held elsewhere (value x 10 +
// digit; backspace value / 10), with an optional unit shown after the centred
// number. The holder clamps and shows the value, and re-checks it when the
// edit is left (focusOut).
#include "edit.h"

class QLabel;

class DigitEdit : public Edit {
    Q_OBJECT
public:
    DigitEdit(int flags, const QString& unit, QWidget* holder);

    void addValue(QString key, bool replace) override;
    void deleteValue(bool& emptied) override;
    QLabel* unitLabel() const { return m_unit; }

signals:
    void focusOut();

public slots:
    void ChangeLabelP(QString text);

protected:
    virtual int heldValue() const = 0;
    virtual void setHeldValue(int v) = 0;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QLabel* m_unit = nullptr;
};
