/*
 * Routes DigitEdit's value hooks to one limit of its EditTempBox, chosen by whether this edit is
 * the box's upper edit.
 */
#include "edittempparam.h"

#include "edittempbox.h"

EditTempParam::EditTempParam(int flags, QString unit, EditTempBox* box) : DigitEdit(flags, unit, box), m_box(box)
{
}

int EditTempParam::heldValue() const
{
    return m_box->upperEdit() == this ? m_box->getMaxValue() : m_box->getMinValue();
}

void EditTempParam::setHeldValue(int v)
{
    if (m_box->upperEdit() == this)
        m_box->setMaxValue(v);
    else
        m_box->setMinValue(v);
}

QString EditTempParam::heldText(int v) const
{
    // With an empty current text, a type that shows no text yields a null string.
    return m_box->displayText(v, QString());
}

void EditTempParam::showHeld()
{
    m_box->setValueRange();
}

void EditTempParam::heldBounds(int& low, int& high) const
{
    // The keypad's bounds are the box's fixed bounds, not the other limit.
    low = m_box->lowBound();
    high = m_box->highBound();
}
