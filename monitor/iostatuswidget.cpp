#include "iostatuswidget.h"

#include "controlport.h"
#include "main.h"
#include "mojuwizard.h"
#include "panelstyle.h"
#include "wizardpara.h"

#include <QPainter>

IOStatusWidget::IOStatusWidget(QWidget* parent) : QWidget(parent)
{
}

void IOStatusWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(20, 28, 40));
    p.setFont(PanelStyle::font(22));
    const int outputs = gpWPara && gpWPara->isThimblePulse ? 8 : 4;
    int x = 10;
    auto lamp = [&](const QString& name, bool on, bool isOutput) {
        const QColor colour = on ? (isOutput ? QColor(230, 60, 40) : QColor(60, 220, 60)) : QColor(70, 70, 70);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRect(x, (height() - 30) / 2, 30, 30));
        p.setPen(Qt::white);
        p.drawText(QRect(x + 36, 0, 110, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += 150;
    };
    if (gpControlIO) {
        for (int i = 0; i < 4; ++i)
            lamp(gaName[i].isEmpty() ? QStringLiteral("IN%1").arg(i + 1) : gaName[i], gpControlIO->IOState(0, i), false);
        x += 40;
        for (int o = 0; o < outputs; ++o) {
            // Lamps show the switched meaning, not the electrical level.
            const int polarity = gpWPara ? gpWPara->outPolarity[o] : 0;
            const QString name = o < 4 && !gaName[4 + o].isEmpty() ? gaName[4 + o] : QStringLiteral("N%1").arg(o - 3);
            lamp(name, gpControlIO->IOState(1, o) != polarity, true);
        }
    }
    const MoJuWizard* w = static_cast<MoJuWizard*>(gpWin);
    p.setPen(Qt::yellow);
    p.drawText(QRect(width() - 260, 0, 250, height()), Qt::AlignRight | Qt::AlignVCenter,
               PanelStyle::message(w && w->accessLevel ? 308 : 156));
}
