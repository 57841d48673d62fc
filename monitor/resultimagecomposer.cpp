#include "resultimagecomposer.h"

#include "cammerwidgetbase.h"
#include "main.h"
#include "outlinedtext.h"
#include "panelstyle.h"
#include "regionlabel.h"
#include "regionpen.h"
#include "resultimagehandover.h"

#include <QDebug>
#include <QPainter>
#include <cstring>

namespace ResultImageComposer {

namespace {

namespace RIH = ResultImageHandover;

// Outline, defect boxes and label of region j; moves the anchor to the shape's.
void drawRegion(QPainter& p, const CammerWidgetBase& view, int g, int j, QPoint& anchor)
{
    CammerSingleton& store = *view.savedStore;
    const bool ok = view.regionOK[g][j];
    const QColor colour = ok ? Qt::green : Qt::red;
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    if (!ok && view.defectBoxes) {
        const auto& boxes = view.defectBoxes[g][j];
        const int n = qBound(0, boxes[0][0], kDefectBoxSlots - 1);
        for (int k = 1; k <= n; ++k)
            p.drawRect(QRect(QPoint(boxes[k][0], boxes[k][1]), QPoint(boxes[k][2] - 1, boxes[k][3] - 1)));
    }
    p.setPen(RegionPen(QPen(colour), false));
    switch (store.roiShape[g][j]) {
    case kShapeRect:
        p.drawRect(store.roiRect[g][j].imageRect);
        anchor = store.roiRect[g][j].imageRect.topLeft();
        break;
    case kShapePolygon: {
        const RePolygon& poly = store.roiPolygon[g][j];
        if (poly.count() > 0) {
            std::vector<QPoint> spare;
            p.drawPolygon(poly.imagePoints.block(poly.count(), spare), poly.count(), Qt::OddEvenFill);
            anchor = poly.imagePoints[0];
        }
        break;
    }
    case kShapeCircle: {
        Circle& circle = store.roiCircle[g][j];
        // The circle draws itself in display coordinates.
        p.save();
        p.scale(1.0 / view.showScaleX, 1.0 / view.showScaleY);
        circle.Draw(p);
        p.restore();
        anchor = QPoint(circle.imageCenterX, circle.imageCenterY);
        break;
    }
    default:
        break;
    }
    p.setPen(colour);
    OutlinedText::draw(p, QRect(QPoint(anchor.x(), anchor.y() - 26), QPoint(anchor.x() + 399, anchor.y() - 2)),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       RegionLabel::text(store, g, j, view.regionValue[g][j], RegionLabel::Use::ResultImage));
}

} // namespace

QImage frameImage(const CammerWidgetBase& view)
{
    if (view.imageWidth <= 0 || view.imageHeight <= 0 || view.inspectImage.size() < size_t(view.pixelCount))
        return {};
    QImage img(view.imageWidth, view.imageHeight, QImage::Format_RGB32);
    const uchar* src = view.inspectImage.data();
    const bool colour = view.frameBytes == 4 * view.pixelCount;
    for (int y = 0; y < view.imageHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        if (colour) {
            std::memcpy(row, src + size_t(y) * view.imageWidth * 4, size_t(view.imageWidth) * 4);
        } else {
            const uchar* grey = src + size_t(y) * view.imageWidth;
            for (int x = 0; x < view.imageWidth; ++x)
                row[x] = qRgb(grey[x], grey[x], grey[x]);
        }
    }
    return img;
}

QImage compose(const CammerWidgetBase& view, int stage, int slot, bool doorTriggered, int* firstNG)
{
    if (firstNG)
        *firstNG = 0;
    QImage img = frameImage(view);
    if (img.isNull() || stage < 0 || stage >= kStages)
        return img;
    QPainter p(&img);
    const QColor verdict = slot == RIH::kSlotNG ? Qt::red : Qt::green;
    p.setPen(verdict);
    p.setFont(PanelStyle::font(26));
    OutlinedText::draw(p, QPoint(5, 80), slot == RIH::kSlotNG ? "NG" : "OK");
    if (doorTriggered)
        OutlinedText::draw(p, QPoint(5, 110), PanelStyle::message(265));

    p.setFont(PanelStyle::font(16));
    const int n = qBound(0, view.savedStore->roiNum[stage], kRegionsPerStage);
    QPoint anchor(5, 80);
    for (int j = 0; j < n; ++j) {
        if (!view.regionOK[stage][j] && firstNG && *firstNG == 0)
            *firstNG = j + 1;
        drawRegion(p, view, stage, j, anchor);
    }
    return img;
}

bool save(const CammerWidgetBase& view, int camera, int stage, int slot, bool doorTriggered)
{
    qInfo("**********************SaveFailImage start****************************");
    int firstNG = 0;
    const QImage img = compose(view, stage, slot, doorTriggered, &firstNG);
    // An NG picture names its own first NG region; the OK half of a pair
    // keeps the region of its NG half.
    if (slot == RIH::kSlotNG)
        RIH::noteFailIndex(camera, stage, firstNG, true);
    else if (firstNG)
        RIH::noteFailIndex(camera, stage, firstNG);
    const bool handed = !img.isNull() && RIH::put(camera, stage, slot, img);
    qInfo("**********************SaveFailImage end****************************");
    return handed;
}

int addCaption(QImage& image, int resultState)
{
    QString text;
    int next = resultState;
    const QString method = PanelStyle::message(120);
    switch (resultState) {
    case 4: text = method + PanelStyle::message(47); next = 9; break;
    case 5: text = method + PanelStyle::message(48); next = 9; break;
    case 6: text = method + PanelStyle::message(338); next = 9; break;
    case 7: text = method + PanelStyle::message(61); next = 8; break;
    case 8: text = PanelStyle::message(143); next = 10; break;
    default: return resultState;
    }
    if (!image.isNull()) {
        QPainter p(&image);
        p.setPen(Qt::red);
        p.setFont(PanelStyle::font(26));
        OutlinedText::draw(p, QPoint(55, 80), text);
    }
    return next;
}

void updateCaption(int camera, int stage, int slot, int& resultState)
{
    qInfo("**********************UpdateFailImage start****************************");
    QImage img = RIH::get(camera, stage, slot);
    const int next = addCaption(img, resultState);
    if (next != resultState && !img.isNull())
        RIH::put(camera, stage, slot, img);
    resultState = next;
    qInfo("**********************UpdateFailImage end****************************");
}

} // namespace ResultImageComposer
