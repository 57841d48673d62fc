/*
 * Makes a QListWidget both the combo box's model and its popup view, and adds items whose visible
 * part is a check box placed over an otherwise empty list item.
 */
#include "mulcheckbox.h"

#include <QCheckBox>
#include <QListWidget>
#include <QStyledItemDelegate>

MulCheckbox::MulCheckbox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new QStyledItemDelegate(this));
    m_list = new QListWidget(parent);
    setModel(m_list->model());
    setView(m_list);
}

void MulCheckbox::addChkItem(const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(m_list);
    auto* box = new QCheckBox(text, m_list);
    box->setFixedWidth(200);
    box->setChecked(checked);
    m_list->setItemWidget(item, box);
}
