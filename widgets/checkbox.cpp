/*
 * Sets up the check box with yellow text and a 32-px indicator. The indicator uses the skin's tick
 * picture, or plain drawn colours when that picture is missing. Its text can shrink to fit, and
 * fitWidth reads the current width, so it is called after the box has its size.
 */
#include "checkbox.h"

#include "panelstyle.h"

#include <QFile>
#include <QFontMetrics>

CheckBox::CheckBox(QWidget* parent, const QString& text) : QCheckBox(text, parent)
{
    PanelStyle::setTextColour(this, Qt::yellow);
    setFont(PanelStyle::font(kTextPixels));
    QString sheet = QString("QCheckBox::indicator {width: %1px; height: %2px;} "
                            "QCheckBox::indicator:checked {border-image: url(./images/check.png);}")
                        .arg(kIndicator)
                        .arg(kIndicator);
    // Without the skin's tick the ticked state would not show at all.
    if (!QFile::exists("./images/check.png"))
        sheet += "QCheckBox::indicator {border: 2px solid #C0C0C0; background: white;}"
                 "QCheckBox::indicator:checked {background: #2E9E5A;}";
    setStyleSheet(sheet);
}

int CheckBox::fittedPixelSize(const QString& text, int width)
{
    int pixels = kTextPixels;
    // Example: a 300-px box leaves textRoom 256 px, and the size drops one pixel at a time until
    // the text fits, stopping at 16 even if it still overflows.
    while (pixels > kSmallestText && QFontMetrics(PanelStyle::font(pixels)).horizontalAdvance(text) > textRoom(width))
        --pixels;
    return pixels;
}

void CheckBox::fitWidth()
{
    setFont(PanelStyle::font(fittedPixelSize(text(), width())));
}
