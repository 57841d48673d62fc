#include "choosebox.h"

#include "boxpainting.h"
#include "colorbutton.h"
#include "panelstyle.h"

ChooseBox* gpChooseBox = nullptr;

ChooseBox::ChooseBox(QWidget* parent, int width, int height) : QDialog(parent), m_width(width), m_height(height)
{
    // A window of its own even when a screen owns it, so that exec() really
    // blocks the screen beneath; no title bar or frame.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setGeometry(QRect(PanelStyle::centred(width, height), QSize(width, height)));
    m_yes = new ColorButton(PanelStyle::message(Msg::YES), this, 3);
    m_yes->setGeometry(width / 2 - 270, height / 2 + 50, 220, 100);
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    m_no = new ColorButton(PanelStyle::message(Msg::NO), this, 3);
    m_no->setGeometry(width / 2 + 50, height / 2 + 50, 220, 100);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
    hide();
}

void ChooseBox::paintEvent(QPaintEvent*)
{
    BoxPainting::paint(this, m_text, QRect(0, 0, m_width, m_height / 2 - 50),
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom);
}
