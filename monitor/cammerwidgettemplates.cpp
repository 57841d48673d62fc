// The view's template and ignore-point files: "./cammer<c><s>/template<k>.bmp"
// and "./cammer<c><s>/ignorepoint.bmp" (camera and stage numbers from 1).
#include "cammerwidget.h"

#include "conversions.h"
#include "main.h"
#include "panelwindow.h"
#include "resultimagecomposer.h"
#include "safesave.h"
#include "stagepicturereader.h"
#include "templateset.h"

#include <QDebug>
#include <QImage>
#include <algorithm>
#include <cstring>

// Builds paths relative to the working directory, with camera and stage numbered from 1. For
// example, camera 0, stage 2 and name "a.bmp" give "./cammer13/a.bmp". An empty name gives the
// folder with a trailing slash.
QString CammerWidget::stageFile(int stage, const QString& name) const
{
    return QStringLiteral("./cammer%1%2/%3").arg(cameraNo + 1).arg(stage + 1).arg(name);
}

// Wraps the buffer without copying it, so the buffer must outlive the image. Colour frames are
// BGR888 with rows of imageWidth*kColourPixelBytes bytes. Gray frames are Indexed8 using the
// window's gray table, or an empty table when there is no window.
QImage CammerWidget::frameImage(const uchar* bytes) const
{
    if (gisColor)
        return QImage(bytes, imageWidth, imageHeight, imageWidth * kColourPixelBytes, QImage::Format_BGR888);
    QImage image(bytes, imageWidth, imageHeight, imageWidth, QImage::Format_Indexed8);
    image.setColorTable(win ? win->grayTable : QVector<QRgb>());
    return image;
}

// Describes a stage's files for StagePictureReader. The stamp is taken at this moment, so
// stageFilesUnchanged can later tell whether the files changed since then.
StagePictures CammerWidget::stageReading(int stage) const
{
    StagePictures p;
    p.camera = cameraNo;
    p.stage = stage;
    p.width = imageWidth;
    p.height = imageHeight;
    p.bytesPerPixel = gisColor ? kColourPixelBytes : 1;
    p.slotCount = templateSlotCount();
    p.folder = stageFile(stage, QString());
    p.stamp = StagePictureReader::filesStamp(p.folder, p.slotCount);
    return p;
}

bool CammerWidget::stageFilesUnchanged(const StagePictures& p) const
{
    return p.stamp == StagePictureReader::filesStamp(p.folder, p.slotCount);
}

// Reads the stage's files from disk on the calling thread and hands the result to putStage. Stages
// outside the allocated range are ignored.
void CammerWidget::loadStage(int stage)
{
    if (stage < 0 || stage >= allocatedStages())
        return;
    StagePictures p = stageReading(stage);
    StagePictureReader::read(p);
    putStage(p);
}

// A stage not yet loaded is digested straight from its files on disk. Loaded stages and
// out-of-range stages go to the base class.
void CammerWidget::digestStagePictures(int stage, ByteDigest& h)
{
    if (stage < 0 || stage >= allocatedStages() || stageLoaded(stage)) {
        CammerWidgetBase::digestStagePictures(stage, h);
        return;
    }
    StagePictureReader::digest(stageReading(stage), h);
}

void CammerWidget::SaveIgnorePoint(int stage)
{
    if (stage < 0 || stage >= allocatedStages())
        return;
    // The points of a stage not read yet are in its file only; writing the
    // empty memory would wipe them.
    useStage(stage);
    writeIgnorePoint(stage);
}

void CammerWidget::ClearIgnorePoint(int stage)
{
    if (stage < 0 || stage >= allocatedStages())
        return;
    // No need to read the old points first: the black file is what a later
    // load of a stage not read yet will find.
    releaseIgnoreSlot(stage);
    writeIgnorePoint(stage);
}

// A write failure is only logged; callers get no result. The mask is written as an Indexed8
// picture with the gray table.
void CammerWidget::writeIgnorePoint(int stage)
{
    // A stage without points is written as a black picture, as always.
    const uchar* mask = ignoreSlot(stage);
    QImage image = mask ? QImage(mask, imageWidth, imageHeight, imageWidth, QImage::Format_Indexed8)
                        : QImage(imageWidth, imageHeight, QImage::Format_Indexed8);
    if (!mask)
        image.fill(0);
    image.setColorTable(win ? win->grayTable : QVector<QRgb>());
    QString why;
    if (!SafeSave::writeImage(stageFile(stage, QStringLiteral("ignorepoint.bmp")), image, "BMP", &why))
        qWarning().noquote() << "cannot write" << stageFile(stage, QStringLiteral("ignorepoint.bmp")) << ":" << why;
}

// Returns false, with a logged reason, when the slot is empty or the save fails. useStage runs
// first so that a stage not yet read has its template slots before the slot is looked up.
bool CammerWidget::SaveTemplate(int stage, int slot)
{
    useStage(stage);
    const uchar* t = templateSlot(stage, slot);
    const QString file = stageFile(stage, QStringLiteral("template%1.bmp").arg(slot));
    QString why = QStringLiteral("the slot holds no template");
    if (t && TemplateSet::save(stageFile(stage, QString()), slot, frameImage(t), &why))
        return true;
    qWarning().noquote() << "cannot write the template" << file << ":" << why;
    return false;
}

// Copies the latest raw frame into inspectImage, shows it, copies it into template slot 0 and
// saves it as template0.bmp. It waits through waitFrameCopied before reading rawFrame, and does
// nothing but log when the camera is closed or no slot is free.
void CammerWidget::SaveReTrainImage(int stage)
{
    useStage(stage);
    uchar* slot = isOpen ? takeTemplateSlot(stage, 0) : nullptr;
    if (!isOpen || !slot) {
        qWarning() << "camera" << cameraNo + 1 << ": no template slot for stage" << stage + 1;
        return;
    }
    ResultImageComposer::waitFrameCopied(*this);
    std::memcpy(inspectImage.data(), rawFrame.data(), size_t(frameBytes));
    showPicture(inspectImage.data(), frameSerial);
    std::memcpy(slot, inspectImage.data(), size_t(frameBytes));
    const QString file = stageFile(stage, QStringLiteral("template0.bmp"));
    QString why;
    if (!TemplateSet::save(stageFile(stage, QString()), 0, frameImage(slot), &why))
        qWarning().noquote() << "cannot write the template" << file << ":" << why;
    update();
}
