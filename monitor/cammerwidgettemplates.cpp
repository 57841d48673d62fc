// The view's template and ignore-point files: "./cammer<c><s>/template<k>.bmp"
// and "./cammer<c><s>/ignorepoint.bmp" (camera and stage numbers from 1).
#include "cammerwidget.h"

#include "conversions.h"
#include "main.h"
#include "panelwindow.h"
#include "resultimagecomposer.h"
#include "safesave.h"
#include "templateplaceholder.h"
#include "templatefile.h"
#include "templateset.h"

#include <QDebug>
#include <QImage>
#include <algorithm>
#include <cstring>

QString CammerWidget::stageFile(int stage, const QString& name) const
{
    return QStringLiteral("./cammer%1%2/%3").arg(cameraNo + 1).arg(stage + 1).arg(name);
}

QImage CammerWidget::frameImage(const uchar* bytes) const
{
    if (gisColor)
        return QImage(bytes, imageWidth, imageHeight, imageWidth * kColourPixelBytes, QImage::Format_BGR888);
    QImage image(bytes, imageWidth, imageHeight, imageWidth, QImage::Format_Indexed8);
    image.setColorTable(win ? win->grayTable : QVector<QRgb>());
    return image;
}

bool CammerWidget::copyPicture(const QImage& picture, uchar* dst, int bytesPerPixel) const
{
    if (picture.isNull() || !dst || picture.width() != imageWidth || picture.height() != imageHeight)
        return false;
    // Only the depth the buffer holds, copied row by row: file rows are
    // padded, and a shallower picture holds fewer bytes than the buffer.
    if (picture.depth() != 8 * bytesPerPixel)
        return false;
    const size_t row = size_t(imageWidth) * size_t(bytesPerPixel);
    for (int y = 0; y < imageHeight; ++y)
        std::memcpy(dst + size_t(y) * row, picture.constScanLine(y), row);
    return true;
}

void CammerWidget::LoadTemplates(int s)
{
    if (s < 0 || s >= allocatedStages())
        return;
    const int bytesPerPixel = gisColor ? kColourPixelBytes : 1;
    templateCount[s] = 0;
    for (int k = 0; k < templateSlotCount(); ++k) {
        const QString file = stageFile(s, QStringLiteral("template%1.bmp").arg(k));
        const QImage picture = gisColor ? TemplateFile::readColour(file) : QImage(file);
        const bool usable = picture.width() == imageWidth && picture.height() == imageHeight
            && picture.depth() == 8 * bytesPerPixel;
        // Only a slot that gets a template takes memory.
        const bool valid = usable && copyPicture(picture, takeTemplateSlot(s, k), bytesPerPixel);
        if (!valid && !picture.isNull())
            qWarning().noquote() << file << "is" << picture.width() << "x" << picture.height() << "at"
                                 << picture.depth() << "bits, not" << imageWidth << "x" << imageHeight << "at"
                                 << 8 * bytesPerPixel << "bits: not used";
        if (!valid)
            releaseTemplateSlot(s, k);
        templateValid[s][size_t(k)] = valid ? 1 : 0;
        templateCount[s] += valid ? 1 : 0;
    }
    if (templateValid[s][0])
        return;
    // Every stage needs a template; training leaves this one out beside
    // real ones.
    FillTemplatePlaceholder(takeTemplateSlot(s, 0), imageWidth, imageHeight, gisColor != 0);
    templateValid[s][0] = 1;
    ++templateCount[s];
}

void CammerWidget::LoadIgnorePoint(int s)
{
    if (s < 0 || s >= allocatedStages())
        return;
    releaseIgnoreSlot(s);
    const QImage picture(stageFile(s, QStringLiteral("ignorepoint.bmp")));
    const bool usable = picture.width() == imageWidth && picture.height() == imageHeight && picture.depth() == 8;
    if (!usable) {
        if (!picture.isNull())
            qWarning().noquote() << stageFile(s, QStringLiteral("ignorepoint.bmp"))
                                 << "is not an 8-bit picture of the camera's size: nothing ignored";
        return;
    }
    // Only a picture with a point in it takes memory.
    bool anyPoint = false;
    for (int y = 0; y < imageHeight && !anyPoint; ++y) {
        const uchar* row = picture.constScanLine(y);
        anyPoint = std::any_of(row, row + imageWidth, [](uchar b) { return b != 0; });
    }
    if (anyPoint)
        copyPicture(picture, takeIgnoreSlot(s), 1);
}

void CammerWidget::loadStage(int stage)
{
    LoadTemplates(stage);
    LoadIgnorePoint(stage);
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
