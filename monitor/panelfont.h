#pragma once
// The panel font and the message table for the main window's drawing.
#include "main.h"

#include <QFont>
#include <QString>

namespace PanelFont {

inline QFont font(int pixelSize)
{
    QFont::insertSubstitution(QStringLiteral("wqy-microhei"), QStringLiteral("WenQuanYi Micro Hei"));
    QFont f(QStringLiteral("wqy-microhei"));
    f.setPixelSize(pixelSize);
    return f;
}

inline QString message(int n)
{
    const int lan = gLan >= 0 && gLan <= 3 ? gLan : 1;
    return gaLanStr[n * 4 + lan];
}

} // namespace PanelFont
