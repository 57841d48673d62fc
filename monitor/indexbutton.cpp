#include "indexbutton.h"

#include "colorbutton.h"
#include "main.h"
#include "panelstyle.h"

#include <QPainter>

IndexButton::IndexButton(QWidget* parent) : QWidget(parent)
{
    using PanelStyle::message;
    btnMultiScreen = new ColorButton(message(126), this, 4);
    btnStartStop = new ColorButton(message(127), this, 4);
    btnReTrain = new ColorButton(message(129), this, 4);
    btnHelp = new ColorButton(message(111), this, 4);
    btnSnap0 = new ColorButton(message(516) + " 1", this, 4);
    btnSnap1 = new ColorButton(message(516) + " 2", this, 4);
    int y = kLogoHeight;
    for (ColorButton* b : {btnMultiScreen, btnStartStop, btnReTrain, btnHelp, btnSnap0, btnSnap1}) {
        b->setGeometry(0, y, 240, 83);
        y += 84;
    }
    connect(btnMultiScreen, SIGNAL(clicked()), parent, SLOT(SlotReturn()));
    connect(btnHelp, SIGNAL(clicked()), parent, SLOT(SlotHelp()));
    connect(btnStartStop, SIGNAL(clicked()), parent, SLOT(SlotStartStop()));
    connect(btnReTrain, SIGNAL(clicked()), parent, SLOT(SlotReTrain()));
    connect(btnSnap0, SIGNAL(clicked()), parent, SLOT(SlotManualTrig0()));
    connect(btnSnap1, SIGNAL(clicked()), parent, SLOT(SlotManualTrig1()));
}

void IndexButton::setStartStopText(const QString& text)
{
    btnStartStop->setText(text);
}

QString IndexButton::startStopText() const
{
    return btnStartStop->text();
}

void IndexButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(20, 28, 40));
    if (gpPixmapLogo && !gpPixmapLogo->isNull())
        p.drawPixmap(QRect(0, 0, width(), kLogoHeight), *gpPixmapLogo);
}
