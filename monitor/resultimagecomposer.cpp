#include "resultimagecomposer.h"

#include "cammerwidgetbase.h"
#include "conversions.h"
#include "main.h"
#include "orderedpool.h"
#include "outlinedtext.h"
#include "panelstyle.h"
#include "picturememory.h"
#include "regionlabel.h"
#include "regionpen.h"
#include "resultimagehandover.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QThreadPool>
#include <QVector>
#include <QWaitCondition>
#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>

namespace ResultImageComposer {

namespace {

namespace RIH = ResultImageHandover;

// What a region shows on a result picture, noted from the view.
struct RegionMark {
    int shape = 0;
    bool ok = true;
    QRect rect;             // a rectangle's, in image pixels
    QVector<QPoint> points; // a polygon's, in image pixels
    Circle circle;          // a circle draws itself in display coordinates
    QVector<QRect> boxes;   // defect boxes, right and bottom inclusive
    QString label;
};

// Everything a result picture is drawn from but the frame's pixels.
struct Marks {
    int slot = 0;
    bool door = false;
    float showScaleX = 1, showScaleY = 1;
    QVector<RegionMark> regions;
};

Marks noteMarks(const CammerWidgetBase& view, int g, int slot, bool doorTriggered, int* firstNG)
{
    Marks m;
    m.slot = slot;
    m.door = doorTriggered;
    m.showScaleX = view.showScaleX;
    m.showScaleY = view.showScaleY;
    const CammerSingleton& store = *view.savedStore;
    const int n = qBound(0, store.roiNum[g], kRegionsPerStage);
    m.regions.reserve(n);
    for (int j = 0; j < n; ++j) {
        RegionMark r;
        r.ok = view.regionOK[g][j];
        if (!r.ok && firstNG && *firstNG == 0)
            *firstNG = j + 1;
        if (!r.ok && view.defectBoxes) {
            const auto& boxes = view.defectBoxes[g][j];
            const int count = qBound(0, boxes[0][0], kDefectBoxSlots - 1);
            for (int k = 1; k <= count; ++k)
                r.boxes << QRect(QPoint(boxes[k][0], boxes[k][1]), QPoint(boxes[k][2] - 1, boxes[k][3] - 1));
        }
        r.shape = store.roiShape[g][j];
        switch (r.shape) {
        case kShapeRect:
            r.rect = store.roiRect[g][j].imageRect;
            break;
        case kShapePolygon: {
            const RePolygon& poly = store.roiPolygon[g][j];
            for (int k = 0; k < poly.count(); ++k)
                r.points << poly.imagePoints[k];
            break;
        }
        case kShapeCircle:
            r.circle = store.roiCircle[g][j];
            break;
        default:
            break;
        }
        r.label = RegionLabel::text(store, g, j, view.regionValue[g][j], RegionLabel::Use::ResultImage);
        m.regions << r;
    }
    return m;
}

// Outline, defect boxes and label of a region; moves the anchor to the shape's.
void drawRegion(QPainter& p, RegionMark& r, const Marks& m, QPoint& anchor)
{
    const QColor colour = r.ok ? Qt::green : Qt::red;
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    for (const QRect& box : qAsConst(r.boxes))
        p.drawRect(box);
    p.setPen(RegionPen(QPen(colour), false));
    switch (r.shape) {
    case kShapeRect:
        p.drawRect(r.rect);
        anchor = r.rect.topLeft();
        break;
    case kShapePolygon:
        if (!r.points.isEmpty()) {
            p.drawPolygon(r.points.constData(), r.points.size(), Qt::OddEvenFill);
            anchor = r.points.first();
        }
        break;
    case kShapeCircle:
        p.save();
        p.scale(1.0 / m.showScaleX, 1.0 / m.showScaleY);
        r.circle.Draw(p);
        p.restore();
        anchor = QPoint(r.circle.imageCenterX, r.circle.imageCenterY);
        break;
    default:
        break;
    }
    p.setPen(colour);
    OutlinedText::draw(p, QRect(QPoint(anchor.x(), anchor.y() - 26), QPoint(anchor.x() + 399, anchor.y() - 2)),
                       Qt::AlignLeft | Qt::AlignVCenter, r.label);
}

void drawMarks(QImage& img, Marks& m)
{
    QPainter p(&img);
    const QColor verdict = m.slot == RIH::kSlotNG ? Qt::red : Qt::green;
    p.setPen(verdict);
    p.setFont(PanelStyle::font(26));
    OutlinedText::draw(p, QPoint(5, 80), m.slot == RIH::kSlotNG ? "NG" : "OK");
    if (m.door)
        OutlinedText::draw(p, QPoint(5, 110), PanelStyle::message(Msg::SafetyDoorTriggerDetection));
    p.setFont(PanelStyle::font(16));
    QPoint anchor(5, 80);
    for (RegionMark& r : m.regions)
        drawRegion(p, r, m, anchor);
}

// The frame copied into `img`, which is drawn over when it is the only
// holder of a picture of this size (a verdict never queued), else replaced
// by a new picture (picturememory.h: its memory goes back once written).
void copyFrameInto(QImage& img, const uchar* src, int width, int height, bool colour)
{
    // The picture is drawn on and saved 32-bit; a colour pixel's byte 0 is
    // its blue, as on the screen.
    if (!img.isDetached() || img.size() != QSize(width, height) || img.format() != QImage::Format_RGB32)
        img = PictureMemory::picture(width, height);
    cv::Mat out(height, width, CV_8UC4, img.bits(), size_t(img.bytesPerLine()));
    const cv::Mat in(height, width, colour ? CV_8UC(kColourPixelBytes) : CV_8UC1, const_cast<uchar*>(src));
    cv::cvtColor(in, out, colour ? cv::COLOR_BGR2BGRA : cv::COLOR_GRAY2BGRA);
}

QImage copyFrame(const uchar* src, int width, int height, bool colour)
{
    QImage img;
    copyFrameInto(img, src, width, height, colour);
    return img;
}

bool hasFrame(const CammerWidgetBase& view)
{
    return view.imageWidth > 0 && view.imageHeight > 0 && view.inspectImage.size() >= size_t(view.frameBytes)
        && view.frameBytes >= view.pixelCount && view.pixelCount > 0;
}

// One thread, so requests are done in the order they were made.
QThreadPool& composer()
{
    static QThreadPool* pool = OrderedPool::make();
    return *pool;
}

// Views whose judged frame the composer is still to copy, with the count.
struct Readers {
    QMutex lock;
    QWaitCondition copied;
    QHash<const CammerWidgetBase*, int> count;
};
Readers& readers()
{
    static Readers r;
    return r;
}

} // namespace

QImage frameImage(const CammerWidgetBase& view)
{
    if (!hasFrame(view))
        return {};
    return copyFrame(view.inspectImage.data(), view.imageWidth, view.imageHeight, view.frameBytes == kColourPixelBytes * view.pixelCount);
}

QImage compose(const CammerWidgetBase& view, int stage, int slot, bool doorTriggered, int* firstNG)
{
    if (firstNG)
        *firstNG = 0;
    QImage img = frameImage(view);
    if (img.isNull() || stage < 0 || stage >= kStages)
        return img;
    Marks m = noteMarks(view, stage, slot, doorTriggered, firstNG);
    drawMarks(img, m);
    return img;
}

bool save(const CammerWidgetBase& view, int camera, int stage, int slot, bool doorTriggered)
{
    if (!hasFrame(view) || stage < 0 || stage >= kStages || RIH::imageSize(camera) != QSize(view.imageWidth, view.imageHeight))
        return false;
    int firstNG = 0;
    auto marks = std::make_shared<Marks>(noteMarks(view, stage, slot, doorTriggered, &firstNG));
    // An NG picture names its own first NG region; the OK half of a pair
    // keeps the region of its NG half.
    if (slot == RIH::kSlotNG)
        RIH::noteFailIndex(camera, stage, firstNG, true);
    else if (firstNG)
        RIH::noteFailIndex(camera, stage, firstNG);
    const int region = RIH::failIndex(camera, stage);
    const CammerWidgetBase* v = &view;
    const uchar* frame = view.inspectImage.data();
    const int width = view.imageWidth, height = view.imageHeight;
    const bool colour = view.frameBytes == kColourPixelBytes * view.pixelCount;
    {
        Readers& r = readers();
        QMutexLocker lock(&r.lock);
        ++r.count[v];
    }
    composer().start([=] {
        // The slot's last picture is drawn over when nothing else holds it:
        // the next verdict replaces it anyway.
        QImage img = RIH::take(camera, stage, slot, nullptr);
        copyFrameInto(img, frame, width, height, colour);
        {
            Readers& r = readers();
            QMutexLocker lock(&r.lock);
            if (--r.count[v] <= 0)
                r.count.remove(v);
            r.copied.wakeAll();
        }
        drawMarks(img, *marks);
        RIH::put(camera, stage, slot, img, region);
    });
    return true;
}

int addCaption(QImage& image, int resultState)
{
    QString text;
    int next = resultState;
    const QString method = PanelStyle::message(Msg::AlarmClearMethod);
    switch (resultState) {
    case 4: text = method + PanelStyle::message(Msg::DontDetect); next = 9; break;
    case 5: text = method + PanelStyle::message(Msg::AddAsTemp); next = 9; break;
    case 6: text = method + PanelStyle::message(Msg::ReDetectSwitchToMoldDetection); next = 9; break;
    case 7: text = method + PanelStyle::message(Msg::ReDetected); next = 8; break;
    case 8: text = PanelStyle::message(Msg::OKImageReDetect); next = 10; break;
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
    QImage none;
    const int next = addCaption(none, resultState);
    if (next != resultState) {
        const int state = resultState;
        composer().start([=] {
            int region = 0;
            QImage img = RIH::take(camera, stage, slot, &region);
            // A slot without a picture reads as cleared; the caption goes on that.
            if (img.isNull())
                img = RIH::get(camera, stage, slot);
            addCaption(img, state);
            if (!img.isNull())
                RIH::put(camera, stage, slot, img, region);
        });
    }
    resultState = next;
}

void setPending(int camera, int stage, bool ng, bool ok)
{
    composer().start([=] { RIH::setPending(camera, stage, ng, ok); });
}

void finish()
{
    composer().waitForDone();
}

void waitFrameCopied(const CammerWidgetBase& view)
{
    Readers& r = readers();
    QMutexLocker lock(&r.lock);
    while (r.count.value(&view) > 0)
        r.copied.wait(&r.lock);
}

} // namespace ResultImageComposer
