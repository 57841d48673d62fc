#pragma once
// Drawing helpers and the palette shared by the picture generators: a dark
// blue-grey panel with steel-blue controls, cyan accents, green for "good"
// and amber for "pressed".
#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace Paint {

// Palette.
inline const QColor kPanelTop{0x24, 0x30, 0x3d};
inline const QColor kPanelBottom{0x10, 0x16, 0x1d};
inline const QColor kSteelTop{0x4a, 0x7d, 0xae};
inline const QColor kSteelBottom{0x21, 0x43, 0x66};
inline const QColor kSteelEdge{0x7f, 0xaa, 0xd6};
inline const QColor kAmberTop{0xe8, 0xa3, 0x17};
inline const QColor kAmberBottom{0xa5, 0x66, 0x00};
inline const QColor kAccent{0x3c, 0xc8, 0xf0};
inline const QColor kGood{0x2e, 0xd1, 0x73};
inline const QColor kBad{0xe5, 0x3e, 0x3e};
inline const QColor kFieldDark{0x0a, 0x0f, 0x15};
inline const QColor kFieldEdge{0x46, 0x5d, 0x74};
inline const QColor kText{0xea, 0xf1, 0xf7};

// The panel's font family at a pixel size.
QFont font(int pixelSize, bool bold = false);

// A transparent canvas.
QImage canvas(int w, int h);

// Starts a painter with antialiasing on.
void begin(QPainter& p, QImage& img);

// Saves under `folder`/`relativePath`, creating the folders; the format
// follows the suffix. False (after a qWarning) on failure.
bool save(const QImage& img, const QDir& folder, const QString& relativePath);

// A rounded panel with a vertical gradient, a light top edge and a border.
void bevel(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom, const QColor& border);

// A sunken dark field (value boxes, grooves) with a border.
void inset(QPainter& p, const QRectF& r, qreal radius);

// A round button face with a vertical gradient and a rim.
void roundFace(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom, const QColor& rim);

// A square picture of a round button face, with `glyph` drawn around its
// centre by a callable taking the painter.
template <typename Glyph>
QImage roundButton(int size, qreal margin, const QColor& top, const QColor& bottom, const QColor& rim, Glyph glyph)
{
    QImage img = canvas(size, size);
    QPainter p;
    begin(p, img);
    roundFace(p, QRectF(margin, margin, size - 2 * margin, size - 2 * margin), top, bottom, rim);
    p.translate(size / 2.0, size / 2.0);
    glyph(p);
    p.end();
    return img;
}

} // namespace Paint
