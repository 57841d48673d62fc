/*
 * A frameless confirmation box: a word-wrapped message in a scroll area, Cancel and OK side by
 * side beneath it, and a close icon that ends with -1 instead of Cancel's 0 or OK's 1.
 */
#include "ccomp_simpmsgbox.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

CComp_SimpMsgBox::CComp_SimpMsgBox(const QString& message, QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_cancel = new QPushButton(QString::fromUtf8("取消"), this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_ok = new QPushButton(QString::fromUtf8("确定"), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // Created without a parent; setWidget below hands it to the scroll area.
    auto* label = new QLabel(message);
    label->setMinimumSize(400, 200);
    label->setMaximumWidth(800);
    label->setMargin(5);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont font("simsun");
    font.setPointSize(15);
    label->setFont(font);
    label->setWordWrap(true);
    label->adjustSize();

    // A resizable widget lets the label follow the area's width so it wraps; text taller than 800
    // px scrolls vertically, and the area never scrolls sideways.
    auto* area = new QScrollArea(this);
    area->setWidget(label);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setMinimumSize(400, 200);
    area->setMaximumSize(800, 800);
    area->setStyleSheet("QScrollArea{background:white;border:none;}"
                        "QScrollBar:vertical{background:white;padding-top:40px;border-radius:7px;}"
                        "QScrollBar::handle:vertical{background:#B7B7B7;border-radius:7px;min-height:80px;}"
                        "QScrollBar::handle:vertical:hover{background:#949494;}"
                        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // The dialog's size is held between the layout's minimum and maximum, so it grows with the
    // message up to the area's 800 x 800 bound.
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);
    column->addWidget(area);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);

    m_close = new QPushButton(QIcon(":/fork.png"), QString(), this);
    // Placed by geometry, outside the layout: at x 360 it sits in the top-right corner of a
    // 400-px-wide box and stays at x 360 when the box is wider.
    m_close->setGeometry(360, 0, 40, 40);
    connect(m_close, &QPushButton::clicked, this, [this] { done(-1); });

    setStyleSheet("QDialog{background-color:rgb(110,110,110);border:none;}"
                  "QLabel{color:black;background-color:white;min-height:200px;}"
                  "QPushButton{height:50px;color:black;font-size:15px;background-color:white;}"
                  "QPushButton:hover{background-color:#FFC107;}");
}
