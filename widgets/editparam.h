#pragma once
// The value edit of an EditBox: keypad digits change the box's value, so that
// clamping, display and the change signal stay in the box.
#include "digitedit.h"

class EditBox;

class EditParam : public DigitEdit {
    Q_OBJECT
public:
    EditParam(int flags, QString unit, EditBox* box);

protected:
    int heldValue() const override;
    void setHeldValue(int v) override;
    QString heldText(int v) const override;
    void showHeld() override;
    void heldBounds(int& low, int& high) const override;

private:
    EditBox* m_box;
};
