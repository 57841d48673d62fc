/*
 * Drop-down that filters its own events, so each mouse press emits clicked(). Its popup is a list
 * view whose width and item height can be set.
 */
#include "combobox.h"

#include <QEvent>
#include <QListView>

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);
    m_view = new QListView(this);
    setView(m_view);
}

void ComboBox::setItemWidth(int width)
{
    m_view->setFixedWidth(width);
}

void ComboBox::setItemHeight(int height)
{
    setStyleSheet(QString("QComboBox QAbstractItemView::item{height:%1px;}").arg(height) +
                  "QComboBox::tab-bar{border-width:0px;}");
}

bool ComboBox::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress)
        emit clicked();
    // The press is not consumed, so the popup still opens.
    return QObject::eventFilter(watched, e);
}
