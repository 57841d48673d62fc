#pragma once
// The skin pictures of the process (gpPixmapBG, gpPixmapButton, gpPixmapOUT,
// gpPixmapMove, ...), loaded once at start-up from the working folder's
// "./images/". A missing file gives an empty picture that draws nothing.
#include <QString>

void LoadSkinPictures(const QString& folder = QStringLiteral("./images/"));
