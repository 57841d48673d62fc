/*
 * Routes DigitEdit's value hooks to its EditBox: reads, writes and bounds use the box's value,
 * minimum and maximum, and text comes from boxValueText with the box's type and step.
 */
#include "editparam.h"

#include "editbox.h"
#include "valuetext.h"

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

QString EditParam::heldText(int v) const
{
    return boxValueText(v, m_box->getType(), m_box->step());
}

void EditParam::showHeld()
{
    m_box->setValue();
}

void EditParam::heldBounds(int& low, int& high) const
{
    low = m_box->minimum();
    high = m_box->maximum();
}
