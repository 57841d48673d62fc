/*
 * Loads the process's skin pictures into global pixmap pointers. A table pairs each pointer with
 * its file name. All files are decoded to QImage in parallel, then each is turned into a QPixmap
 * on the calling thread.
 */
#include "skinpictures.h"

#include "main.h"

#include <QImage>
#include <QPixmap>
#include <QVector>
#include <QtConcurrent>
#include <functional>

void LoadSkinPictures(const QString& folder)
{
    // "./images" and "./images/" give the same file paths.
    const QString dir = folder.endsWith('/') ? folder : folder + '/';
    struct Skin {
        QPixmap** to;
        const char* name;
    };
    QVector<Skin> skins{{&gpPixmapLogo, "logo.bmp"},       {&gpPixmapBG, "background.png"},
                        {&gpPixmapTitle, "title.png"},     {&gpPixmapLine, "line.png"},
                        {&gpPixmapEdit, "edit.png"},       {&gpPixmapSlideru, "slideru.png"},
                        {&gpPixmapSliderd, "sliderd.png"}, {&gpPixmapSlidert, "slidert.png"},
                        {&gpPixmapButton[0], "buttonu.png"}, {&gpPixmapButton[1], "buttond.png"},
                        {&gpPixmapOUT[0], "OUT1.png"},     {&gpPixmapOUT[1], "OUT0.png"}};
    const char* const move[7] = {"Origin.png",    "MoveUp.png",       "MoveDown.png",      "MoveLeft.png",
                                 "MoveRight.png", "EnlargeScale.png", "ReductionScale.png"};
    // The seven move pictures go in the order of gpPixmapMove's elements.
    for (int i = 0; i < 7; ++i)
        skins.append({&gpPixmapMove[i], move[i]});
    // Decoded side by side at the start, while the pool has nothing else to
    // do; pixmaps are made on this (the GUI) thread.
    const std::function<QImage(const Skin&)> decode = [&dir](const Skin& s) { return QImage(dir + s.name); };
    // blockingMapped waits for every decode and keeps the order of skins, so pictures[i] belongs
    // to skins[i].
    const QVector<QImage> pictures = QtConcurrent::blockingMapped<QVector<QImage>>(skins, decode);
    for (int i = 0; i < skins.size(); ++i)
        *skins[i].to = new QPixmap(QPixmap::fromImage(pictures[i]));
}
