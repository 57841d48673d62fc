/*
 * An editable drop-down whose filter, on both the box and its line edit, selects the whole text
 * whenever either gets focus, swallows Return on the box and emits click() for presses on the box.
 */
#include "ccomp_editcombobox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>

CComp_EditComboBox::CComp_EditComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setLineEdit(new QLineEdit(this));
    setItemDelegate(new QStyledItemDelegate(this));
    installEventFilter(this);
    lineEdit()->installEventFilter(this);
}

bool CComp_EditComboBox::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        QLineEdit* edit = lineEdit();
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
        // Selecting again once pending events are handled keeps the selection when the press that
        // brought focus goes on to place the cursor.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    if (watched == this) {
        // Return is dropped before the editable box can take the typed text as a new item.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->text() == "\r")
            return true;
        if (e->type() == QEvent::MouseButtonPress)
            emit click();
    }
    return QComboBox::eventFilter(watched, e);
}

void CComp_EditComboBox::resizeEvent(QResizeEvent* e)
{
    // Drop-down area and arrow stay square at the box height less 4 px: a 40-px box gives 36-px
    // ones.
    setStyleSheet(QString("QComboBox{background:white;color:black;font-size:20px;padding:0px 5px 0px 5px;"
                          "border:1px solid #DCE4EC;border-radius:4px;}"
                          "QComboBox:hover{border:2px solid #3498DB;}"
                          "QComboBox::drop-down{width:%1px;height:%1px;border:none;}"
                          "QComboBox::down-arrow{width:%1px;height:%1px;image:url(:/go-down.png);}"
                          "QComboBox::down-arrow:on{image:url(:/go-up.png);}"
                          "QComboBox QAbstractItemView{border:2px solid #3498DB;}"
                          "QComboBox QAbstractItemView::item{background:white;color:black;}"
                          "QComboBox QAbstractItemView::item:hover{background:#3498DB;color:white;}")
                      .arg(height() - 4));
    QComboBox::resizeEvent(e);
}
