#pragma once
// A stage's templates and ignore image as their files hold them, read apart
// from the view that keeps them: what the read needs is noted on the view's
// thread, the files are read on any thread, and the view takes the pictures
// on its own thread (CammerWidgetBase::adoptStage). So a slow read never
// holds the thread that paints and takes touches, and nothing the view holds
// is written from another thread.
#include <QByteArray>
#include "uninitialisedbytes.h"

#include <QString>
#include <vector>

struct StagePictures {
    // What to read, noted by the view.
    int camera = -1;
    int stage = -1;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 1;
    int slotCount = 0;
    QString folder; // the stage's folder, ending in '/'
    // The files as they stood before the read: a file replaced or removed
    // since then makes the pictures stale (filesStamp).
    QByteArray stamp;

    // What was read: per slot frame bytes or nothing, the slot's flag, the
    // ignore image (empty when nothing is ignored).
    std::vector<UninitialisedBytes> templates;
    std::vector<int> valid;
    std::vector<unsigned char> ignore;
    bool read = false;
};
