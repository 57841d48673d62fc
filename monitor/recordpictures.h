#pragma once
// The result picture the region editor shows with its OK Record and NG Record
// sources: the editor fills it as the operator browses, the camera view paints
// it with its caption.
#include <QImage>
#include <QString>

struct RecordPictures {
    int camera = 0;  // camera of the pictures browsed, from 0
    int count = 0;   // pictures in the folder
    int index = 0;   // the one shown, 0 = newest
    QString name;    // its file name without ".jpg"
    QImage image;    // the picture last loaded
};

extern RecordPictures gRecordPictures;
