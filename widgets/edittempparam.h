#pragma once
// A limit edit of an EditTempBox: keypad digits change that limit.
#include "digitedit.h"

class EditTempBox;

class EditTempParam : public DigitEdit {
    Q_OBJECT
public:
    EditTempParam(int flags, QString unit, EditTempBox* box);

protected:
    int heldValue() const override;
    void setHeldValue(int v) override;
    QString heldText(int v) const override;
    void showHeld() override;
    void heldBounds(int& low, int& high) const override;

private:
    EditTempBox* m_box;
};
