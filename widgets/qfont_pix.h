#pragma once
// A font of a family at a pixel size.
#include <QFont>

class QFont_Pix : public QFont {
public:
    QFont_Pix(const QString& family, int pixelSize) : QFont(family) { setPixelSize(pixelSize); }
};
