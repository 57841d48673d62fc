/*
 * A 500-px-wide frameless dialog with a title bar, a 150-px centred message and a column of
 * full-width buttons added by addBtn; pressing one signals its text and closes with Accepted.
 */
#include "ccomp_moredialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CComp_MoreDialog::CComp_MoreDialog(const QString& title, QWidget* parent) : QDialog(parent)
{
    setFixedWidth(500);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setStyleSheet("background-color:gray;");
    auto* bar = new QWidget(this);
    bar->setFixedHeight(60);
    bar->setStyleSheet("color:white;background-color:rgb(80,80,80);font-size:32px;padding: 5px, 0px, 0px, 0px;");
    m_title = new QLabel(title, bar);
    m_title->setFixedHeight(60);
    m_title->move(0, 0);
    m_message = new QLabel(this);
    m_message->setStyleSheet("color:white;font-size:25px;");
    m_message->setFixedHeight(150);
    m_message->setAlignment(Qt::AlignCenter);
    // Parentless here; addLayout below makes the column its owner.
    m_buttons = new QVBoxLayout;
    m_buttons->setSpacing(2);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_message);
    column->addLayout(m_buttons);
}

void CComp_MoreDialog::addBtn(const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setFixedSize(500, 40);
    button->setFocus();
    button->setStyleSheet("QPushButton{color:white;text-align:left;font-size:15px;background-color:#3498DB;padding-left:5px;}"
                          "QPushButton:hover{background-color:#FFC107;color:#3498DB;}");
    m_buttons->addWidget(button);
    // text is captured by value, so each button reports its own label; the signal goes out before
    // accept(), so directly connected receivers run before the dialog closes.
    connect(button, &QPushButton::clicked, this, [this, text] {
        emit sigClick(text);
        accept();
    });
}
