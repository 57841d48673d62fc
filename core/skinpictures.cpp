#include "skinpictures.h"

#include "main.h"

#include <QPixmap>

void LoadSkinPictures(const QString& folder)
{
    const QString dir = folder.endsWith('/') ? folder : folder + '/';
    const auto load = [&dir](const char* name) { return new QPixmap(dir + name); };
    gpPixmapLogo = load("logo.bmp");
    gpPixmapBG = load("background.png");
    gpPixmapTitle = load("title.png");
    gpPixmapLine = load("line.png");
    gpPixmapEdit = load("edit.png");
    gpPixmapSlideru = load("slideru.png");
    gpPixmapSliderd = load("sliderd.png");
    gpPixmapSlidert = load("slidert.png");
    gpPixmapButton[0] = load("buttonu.png");
    gpPixmapButton[1] = load("buttond.png");
    gpPixmapOUT[0] = load("OUT1.png");
    gpPixmapOUT[1] = load("OUT0.png");
    const char* const move[7] = {"Origin.png",    "MoveUp.png",       "MoveDown.png",      "MoveLeft.png",
                                 "MoveRight.png", "EnlargeScale.png", "ReductionScale.png"};
    for (int i = 0; i < 7; ++i)
        gpPixmapMove[i] = load(move[i]);
}
