#pragma once
// Reads the files of a stage noted in StagePictures: "template<k>.bmp" of
// every slot (slot 0 gets the placeholder when its file gives no template)
// and "ignorepoint.bmp". Touches nothing but the StagePictures, so it runs on
// any thread.
#include "stagepictures.h"

namespace StagePictureReader {

void read(StagePictures& pictures);

// What the stage's files are now (which exist, and which file each name
// is): two stamps differ when a file was written, replaced or removed in
// between.
QByteArray filesStamp(const QString& folder, int slotCount);

} // namespace StagePictureReader
