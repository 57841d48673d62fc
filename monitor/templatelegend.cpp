/*
 * Builds the legend's captions and sizes them for their box through TextFit, between kPixels and
 * kSmallest.
 */
#include "templatelegend.h"

#include "panelstyle.h"
#include "textfit.h"

namespace TemplateLegend {

QString caption(Msg n)
{
    return QStringLiteral("%1 :").arg(PanelStyle::message(n));
}

int pixelSize(const QString& caption)
{
    return TextFit::pixelSize(caption, captionBox(0), kFlags, kPixels, kSmallest);
}

} // namespace TemplateLegend
