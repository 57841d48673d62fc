#pragma once
// Reads the files of a stage noted in StagePictures: "template<k>.bmp" of
// every slot (slot 0 gets the placeholder when its file gives no template)
// and "ignorepoint.bmp". Touches nothing but the StagePictures, so it runs on
// any thread.
#include "stagepictures.h"

#include "bytedigest.h"

namespace StagePictureReader {

void read(StagePictures& pictures);

// Feeds the pictures read would give to a model key (stagedigest.h), byte
// for byte as the view would digest them once read, without reading them
// into memory: the panel's own colour templates are digested in the file's
// pages.
void digest(const StagePictures& pictures, ByteDigest& h);

// What the stage's files are now (which exist, and which file each name
// is): two stamps differ when a file was written, replaced or removed in
// between.
QByteArray filesStamp(const QString& folder, int slotCount);

} // namespace StagePictureReader
