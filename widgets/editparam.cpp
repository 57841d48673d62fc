#include "editparam.h"

#include "editbox.h"

EditParam::EditParam(int flags, QString unit, EditBox* box) : DigitEdit(flags, unit, box), m_box(box)
{
}

int EditParam::heldValue() const
{
    return m_box->value();
}

void EditParam::setHeldValue(int v)
{
    m_box->setValue(v);
}
