#pragma once
// Look shared by the toolkit: the panel's font, the message table, the skin
// pictures with drawn stand-ins, and screen centring.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

// Msg::<name>: the message numbers by their English words, made from the table by the build.
#include "messagenames.h"

class QPainter;
class QPixmap;
class QRect;
class QWidget;

namespace PanelStyle {

// The panel's font family at a pixel size. The family names the screens use
// ("wqy-microhei", "wenquanyi") are mapped onto the installed WenQuanYi Micro Hei.
QFont font(int pixelSize, const QString& family = QStringLiteral("wqy-microhei"));
void installFontNames();

// Message n of the table in the current language (gLan), or in language lan;
// n is a Msg:: name (or msgAt(name, index) for a run of the table).
QString message(Msg n);
QString message(Msg n, int lan);

// Display size: gShowW x gShowH once the main window has set them, else the
// primary screen's size, so that boxes built before the main window still centre.
int showWidth();
int showHeight();
// Top-left corner that centres a w x h box on the display (integer halves).
QPoint centred(int w, int h);

// Draws `pic` scaled into `r`; without a picture, `fallback` fills it.
void drawPicture(QPainter& p, const QRect& r, const QPixmap* pic, const QColor& fallback);
// The dialog background: gpPixmapBG, else a dark slate fill.
void drawBackground(QPainter& p, const QRect& r);

// Text colour through the palette (WindowText in every colour group).
void setTextColour(QWidget* w, const QColor& c);

} // namespace PanelStyle
