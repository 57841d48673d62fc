#pragma once
// The legend of the template view's kernel squares: "filter Size :" and
// "Area :" each in a 150 x 25 box left of its 25 x 25 colour swatch. A
// caption too long for its box at 30 px is written smaller rather than run
// under the swatch.
#include <QRect>
#include <QString>

#include "messagenames.h"

namespace TemplateLegend {

constexpr int kPixels = 30;
constexpr int kSmallest = 14;
constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter;
// The caption's box, its top `top` pixels from the view's top.
inline QRect captionBox(int top)
{
    return QRect(QPoint(10, top), QPoint(159, top + 24));
}
// The caption of message n as the legend writes it.
QString caption(Msg n);
int pixelSize(const QString& caption);

} // namespace TemplateLegend
