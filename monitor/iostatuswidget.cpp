/*
 * Paints a simpler IO strip directly at every paint event, without caching: a lamp and name for
 * each of the four inputs and four or eight outputs, an access caption at the right and a clock
 * line with the cycle time below. It reads gpControlIO, gpWPara and the MoJuWizard behind gpWin
 * each time.
 */
#include "iostatuswidget.h"

#include "controlport.h"
#include "main.h"
#include "mojuwizard.h"
#include "panelstyle.h"
#include "wizardpara.h"

#include <QDateTime>
#include <QPainter>

IOStatusWidget::IOStatusWidget(QWidget* parent) : QWidget(parent)
{
}

void IOStatusWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(20, 28, 40));
    p.setFont(PanelStyle::font(28));
    // Eight outputs only with isThimblePulse set; outputs 4 to 7 are named N1 to N4.
    const int outputs = gpWPara && gpWPara->isThimblePulse ? 8 : 4;
    int x = 10;
    const int lampTop = 20, lampSize = 40;
    auto lamp = [&](const QString& name, bool on, bool isOutput) {
        const QColor colour = on ? (isOutput ? QColor(230, 60, 40) : QColor(60, 220, 60)) : QColor(70, 70, 70);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRect(x, lampTop, lampSize, lampSize));
        p.setPen(Qt::white);
        p.drawText(QRect(x + 48, lampTop, 120, lampSize), Qt::AlignLeft | Qt::AlignVCenter, name);
        // Each lamp with its name takes 175 pixels; the outputs begin a further 40 pixels after
        // the inputs.
        x += 175;
    };
    // Without gpControlIO no lamps are drawn, but the caption and clock line still are.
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
    p.drawText(QRect(width() - 260, lampTop, 250, lampSize), Qt::AlignRight | Qt::AlignVCenter,
               PanelStyle::message(w && w->accessLevel ? 308 : 156));
    // Clock and the time between the last two cycle starts.
    p.setFont(PanelStyle::font(35));
    p.setPen(Qt::green);
    // cycleTime is in tenths of a second; without a wizard the cycle shows 0.0.
    const QString cycle = QStringLiteral("%1").arg(w ? w->cycleTime / 10.0 : 0.0, 4, 'f', 1);
    p.drawText(QRect(10, 90, width() - 20, 60), Qt::AlignLeft | Qt::AlignVCenter,
               PanelStyle::message(110).arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")), cycle));
}
