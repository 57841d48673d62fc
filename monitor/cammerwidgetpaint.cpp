// What a camera view shows: the camera picture (or, in the region editor, a
// template, a recent NG frame or a stored result picture), the defect and
// ignore-point highlights, the regions of the stage with their verdict colours
// and labels, the verdict, the status lines and the shape being drawn.
//
// Three coordinate spaces meet here: view pixels; full-screen coordinates (the
// gShowW x gShowH space of the stored shapes and the status lines), mapped to
// the view by winSW, winSH; image pixels (defect boxes, masks), mapped by
// showSW, showSH. The full-screen view is zoomed and panned as a whole.
#include "cammerwidget.h"

#include "conversions.h"
#include "main.h"
#include "outlinedline.h"
#include "outlinedtext.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "recordpictures.h"
#include "regionlabel.h"
#include "statuslayout.h"
#include "templatelegend.h"
#include "viewscaler.h"
#include "wizardpara.h"

#include <QDataStream>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <QPaintEvent>
#include <opencv2/imgproc.hpp>

using PanelStyle::message;

namespace {

// Blue, green, red, alpha: the byte order of a 32-bit view pixel.
const cv::Scalar kRed(0, 0, 255, 255);
const cv::Scalar kCyan(255, 255, 0, 255);
const QColor kAreaColour("#E9967A");

QString stageName(int stage)
{
    if (gpWPara && gpWPara->machineMode != MachineMode::Standard)
        return message(msgAt(Msg::LeftProd, qBound(0, stage, 3)));
    return message(msgAt(Msg::Prod, qBound(0, stage, 1)));
}

// Pen and text of the run state for the title lines.
void runState(const PanelWindow* win, bool recentNG, QColor* pen, QString* text)
{
    *pen = Qt::green;
    if (win->runState == RunState::Sampling) {
        *pen = Qt::cyan;
        *text = message(Msg::Resampling);
    } else if (win->runState == RunState::Stopped) {
        *pen = Qt::red;
        *text = message(Msg::Stopping);
    } else if (recentNG) {
        *text = message(Msg::Detecting);
    } else {
        switch (win->stagePhase) {
        case 1: *text = message(Msg::Detecting); break;
        case 2: *text = message(Msg::Detected); break;
        case 3: *text = message(Msg::Waiting); break;
        default: text->clear(); break;
        }
    }
}

// Text placed in full-screen coordinates on a view of scale (sx, sy). The
// glyphs scale evenly, by the smaller factor, so that text stays legible on
// the tiles that are not of the screen's shape.
QFont evenFont(int pixelSize, float sx, float sy)
{
    return PanelStyle::font(qMax(1, qRound(pixelSize * qMin(sx, sy))));
}

void fullScreenText(QPainter& p, OutlinedLine& line, float sx, float sy, int x, int y, int pixelSize,
                    const QString& text)
{
    p.setFont(evenFont(pixelSize, sx, sy));
    line.draw(p, QPointF(x * sx, y * sy), text);
}

} // namespace

void CammerWidget::scaleFrameToView()
{
    // The frame is scaled to the view first and made 32-bit after, marks
    // included, so a repaint spends little of the GUI thread on the picture
    // (full-size 32-bit copies of eight views took over 100 ms at an alarm).
    // A picture is scaled once: repaints for other reasons (a status line,
    // a blink, a lamp) reuse it.
    const uchar* shown = shownFrame();
    if (!shown || imageWidth <= 0 || imageHeight <= 0) {
        viewFrame.release();
        scaledVersion = ~quint64(0);
        return;
    }
    const cv::Size size(qMax(1, width()), qMax(1, height()));
    if (scaledVersion == pictureVersion && viewFrame.size() == size)
        return;
    ViewScaler::toView(shownFrameMat(shown), size, viewFrame);
    scaledVersion = pictureVersion;
}

cv::Mat CammerWidget::shownFrameMat(const uchar* shown) const
{
    const bool colour = frameBytes == kColourPixelBytes * pixelCount;
    return cv::Mat(imageHeight, imageWidth, colour ? CV_8UC(kColourPixelBytes) : CV_8UC1, const_cast<uchar*>(shown));
}

bool CammerWidget::newFrameLooksTheSame()
{
    // Scaled at once over the picture on screen, which tells whether any
    // view pixel changed: a still mould gives the same view pixels again and
    // again, and a repaint of them only costs the screen.
    const uchar* shown = shownFrame();
    const cv::Size size(qMax(1, width()), qMax(1, height()));
    if (!shown || imageWidth <= 0 || imageHeight <= 0 || viewFrame.size() != size || paintedKey.isEmpty())
        return false;
    const bool changed = ViewScaler::toView(shownFrameMat(shown), size, viewFrame);
    scaledVersion = pictureVersion;
    return !changed && liveKey() == paintedKey;
}

QByteArray CammerWidget::liveKey() const
{
    // Everything paintLive draws from besides the picture. Empty where the
    // repaint must not be left out: marks of the judged pixels, a shape
    // being drawn, the region editor.
    const bool templ = gSource == EditorSource::Template;
    const int stage = qBound(0, templ ? win->editDetect : win->curStage, kStages - 1);
    const bool blinkMarks = win->screenState == ScreenState::Alarm && gSource == EditorSource::Live && blinkPhase == 1;
    if (templ || blinkMarks || isTestShown || touchAction == 1 || frameHeld)
        return QByteArray();
    QByteArray key = regionKey(*savedStore, stage);
    QDataStream out(&key, QIODevice::Append);
    out << gSource << stage << win->showCamera << win->zoomFactor << win->zoomOffset << win->runState << win->stagePhase
        << blinkPhase << (gpWPara && gpWPara->isRealTimeROI) << gFailNum[cameraNo] << gAllNum[cameraNo] << fps << gLan;
    for (int s = 0; s < gDNum && s < kStages; ++s)
        out << bool(win->stageTimer[s] && win->stageTimer[s]->isActive()) << win->countdown[s];
    return key;
}

void CammerWidget::drawFrame(QPainter& p, bool marked)
{
    const cv::Mat& shown = marked && !viewMarked.empty() ? viewMarked : viewFrame;
    if (shown.empty())
        return;
    p.drawImage(0, 0, QImage(shown.data, shown.cols, shown.rows, int(shown.step), QImage::Format_RGB32));
}

bool CammerWidget::pictureCovers(bool zoomed) const
{
    if (viewFrame.empty())
        return false;
    if (!zoomed)
        return true;
    const QRectF drawn(win->zoomOffset, QSizeF(width(), height()) * win->zoomFactor);
    return drawn.contains(QRectF(rect()));
}

void CammerWidget::paintBackground(QPainter& p)
{
    // The part of the window's background that the view covers.
    QWidget* window = parentWidget();
    if (!window) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    p.save();
    p.translate(-pos());
    PanelStyle::drawBackground(p, window->rect());
    p.restore();
}

void CammerWidget::markPixels(const CammerSingleton& store, int stage, int j, const uchar* mask, const cv::Scalar& colour)
{
    if (!mask || viewMarked.empty())
        return;
    const QRect box = store.RegionImageRect(stage, j).intersected(QRect(0, 0, imageWidth, imageHeight));
    if (box.isEmpty())
        return;
    // The region's box in view pixels: every view pixel that one of its
    // image pixels falls on.
    const double sx = double(viewFrame.cols) / imageWidth;
    const double sy = double(viewFrame.rows) / imageHeight;
    const int x0 = qBound(0, int(std::floor(box.left() * sx)), viewFrame.cols - 1);
    const int y0 = qBound(0, int(std::floor(box.top() * sy)), viewFrame.rows - 1);
    const int x1 = qBound(x0 + 1, int(std::ceil((box.right() + 1) * sx)), viewFrame.cols);
    const int y1 = qBound(y0 + 1, int(std::ceil((box.bottom() + 1) * sy)), viewFrame.rows);
    const cv::Mat full(imageHeight, imageWidth, CV_8UC1, const_cast<uchar*>(mask));
    cv::Mat marked;
    cv::compare(full(cv::Rect(box.x(), box.y(), box.width(), box.height())), 0, marked, cv::CMP_NE);
    // Shrunk by area, a view pixel is marked when an image pixel under it
    // is, so a defect of a pixel or two still shows on a small tile.
    const cv::Size size(x1 - x0, y1 - y0);
    const bool shrinks = size.width < box.width() || size.height < box.height();
    cv::resize(marked, markedView, size, 0, 0, shrinks ? cv::INTER_AREA : cv::INTER_NEAREST);
    viewMarked(cv::Rect(x0, y0, size.width, size.height)).setTo(colour, markedView > 0);
}

void CammerWidget::beginZoom(QPainter& p) const
{
    p.save();
    p.translate(win->zoomOffset);
    p.scale(win->zoomFactor, win->zoomFactor);
}

void CammerWidget::paintEvent(QPaintEvent* event)
{
    // A repaint of part of the view leaves the rest as it was drawn before.
    paintedKey.clear();
    QPainter p(this);
    if (gSource == EditorSource::OkRecord || gSource == EditorSource::NgRecord) {
        paintRecords(p);
        return;
    }
    if (gSource == EditorSource::RecentNg) {
        paintRecentNG(p);
        return;
    }
    if (cameraNo >= numCamera || !shownFrame()) {
        paintBackground(p);
        return;
    }
    paintLive(p);
    if (event->region().contains(rect()))
        paintedKey = liveKey();
}

void CammerWidget::paintRecords(QPainter& p)
{
    const QString kind = message(gSource == EditorSource::OkRecord ? Msg::OKRecords : Msg::NGRecords);
    p.setFont(PanelStyle::font(45));
    p.setPen(Qt::green);
    const RecordPictures& rec = gRecordPictures;
    paintBackground(p);
    if (rec.count > 0 && !rec.image.isNull()) {
        beginZoom(p);
        p.drawImage(rect(), rec.image);
        p.restore();
    }
    const bool japanese = gLan == 3;
    OutlinedText::draw(p, QPointF(5, 40), message(Msg::CameraDetection)
                          .arg(rec.camera + 1)
                          .arg(stageName(win->editDetect), kind)
                          .arg(rec.count)
                          .arg(rec.index + 1)
                          .arg(japanese ? QString() : rec.name));
    if (japanese)
        OutlinedText::draw(p, QPointF(655, 85), rec.name);
}

void CammerWidget::paintRecentNG(QPainter& p)
{
    scaleFrameToView();
    if (!pictureCovers(true))
        paintBackground(p);
    beginZoom(p);
    drawFrame(p);
    p.restore();
    const int stage = qBound(0, win->editDetect, kStages - 1);
    QColor pen;
    QString state;
    runState(win, true, &pen, &state);
    p.setFont(PanelStyle::font(45));
    p.setPen(pen);
    OutlinedText::draw(p, QPointF(5, 40), message(Msg::Cam).arg(cameraNo + 1).arg(stageName(stage), state));
    p.setPen(Qt::green);
    OutlinedText::draw(p, QPointF(600, 40), message(Msg::LatelyNG).arg(stageName(stage)).arg(ngHistoryIndex + 1).arg(qMin(ngHistoryCount[stage], 3)));
}

void CammerWidget::paintLive(QPainter& p)
{
    const bool templ = gSource == EditorSource::Template;
    const int stage = qBound(0, templ ? win->editDetect : win->curStage, kStages - 1);
    CammerSingleton& store = templ ? *editStore : *savedStore;
    const int regions = qBound(0, store.roiNum[stage], kRegionsPerStage);
    const bool zoomed = win->showCamera == cameraNo;

    // The judged pixels are the worker's while it judges: no marks of them.
    const bool alarmMarks = win->screenState == ScreenState::Alarm && gSource == EditorSource::Live && blinkPhase == 1 && !frameHeld;
    const bool ignoreMarks = templ && ignoreSlot(stage);
    const bool testMarks = isTestShown && selectedROI >= 0 && selectedROI < regions && !frameHeld;
    const bool marked = alarmMarks || ignoreMarks || testMarks;
    scaleFrameToView();
    // The marks go on a copy: the scaled picture stays clean for the
    // repaints without them.
    if (marked && !viewFrame.empty()) {
        viewFrame.copyTo(viewMarked);
        for (int j = 0; j < regions; ++j) {
            if (alarmMarks && !shownRegionOK(stage, j))
                markPixels(store, stage, j, blobImage.data(), kRed);
            if (ignoreMarks)
                markPixels(store, stage, j, ignoreSlot(stage), kCyan);
        }
        if (testMarks)
            markPixels(store, stage, selectedROI, blobImage.data(), kCyan);
    }

    if (!pictureCovers(zoomed))
        paintBackground(p);
    if (zoomed)
        beginZoom(p);
    drawFrame(p, marked);

    QString selectedLabel;
    const bool layer = templ || win->screenState == ScreenState::Verdict || (win->screenState == ScreenState::Live && gpWPara && gpWPara->isRealTimeROI) ||
                       (win->screenState == ScreenState::Alarm && gSource == EditorSource::Live);
    if (layer) {
        p.setFont(PanelStyle::font(45));
        if (win->screenState == ScreenState::Live)
            p.setPen(Qt::darkBlue);
        if (win->screenState == ScreenState::Verdict || gSource == EditorSource::Live) {
            p.setPen(shownOK() ? Qt::green : Qt::red);
            OutlinedText::draw(p, QPointF(5, 85), shownOK() ? QStringLiteral("OK") : QStringLiteral("NG"));
        }
        if (templ)
            paintLegend(p);
        // The editor changes its regions with every touch; the live views
        // keep theirs for long, drawn once through the layer.
        if (templ || (zoomed && (win->zoomFactor != 1.0 || !win->zoomOffset.isNull())))
            paintRegions(p, store, stage, &selectedLabel);
        else
            paintRegionLayer(p, store, stage);
    }
    if (zoomed)
        p.restore();

    paintStatus(p, stage, selectedLabel);

    if (touchAction == 1) {
        if (zoomed)
            beginZoom(p);
        paintShapeInProgress(p);
        if (zoomed)
            p.restore();
    }
}

void CammerWidget::paintLegend(QPainter& p)
{
    const int h = height();
    const struct {
        Msg message;
        QColor colour;
        int top;
    } rows[2] = {{Msg::FilterSize, Qt::blue, h - 80}, {Msg::Area, kAreaColour, h - 40}};
    for (const auto& r : rows) {
        const QString caption = TemplateLegend::caption(r.message);
        p.setFont(PanelStyle::font(TemplateLegend::pixelSize(caption)));
        p.setPen(r.colour);
        OutlinedText::draw(p, TemplateLegend::captionBox(r.top), TemplateLegend::kFlags, caption);
        p.fillRect(QRect(QPoint(160, r.top), QPoint(184, r.top + 24)), r.colour);
    }
}

void CammerWidget::paintKernelSquares(QPainter& p, const CammerSingleton& store, int stage, int j)
{
    const QRect box = store.RegionImageRect(stage, j);
    const int cx = (box.left() + box.right()) / 2;
    const int cy = (box.top() + box.bottom()) / 2;
    const int w = box.right() - box.left();
    int k = gpWPara ? gpWPara->defectKernel : 0;
    int area = gpWPara ? gpWPara->defectArea : 0;
    if (gpWPara && gpWPara->isRegionKernel) {
        k = store.roiPara3[stage][j];
        area = store.roiPara2[stage][j];
    }
    const int a = int(std::sqrt(double(qMax(area, 0))));
    p.setPen(QPen(Qt::blue, 2));
    p.drawRect(int((cx - w / 4) * showScaleX - k / 2), int(cy * showScaleY - k / 2), k, k);
    p.setPen(QPen(kAreaColour, 2));
    p.drawRect(int((cx + w / 4) * showScaleX - a / 2), int(cy * showScaleY - a / 2), a, a);
}

void CammerWidget::paintRegions(QPainter& p, CammerSingleton& store, int stage, QString* selectedLabel)
{
    const bool templ = gSource == EditorSource::Template;
    const int regions = qBound(0, store.roiNum[stage], kRegionsPerStage);
    const bool hasSelection = selectedROI >= 0 && selectedROI < regions;
    const bool alarmLive = win->screenState == ScreenState::Alarm && gSource == EditorSource::Live;
    for (int j = 0; j < regions; ++j) {
        const int algorithm = store.roiFunc[stage][j];
        if (algorithm == RegionLabel::kPositioning && !templ)
            continue;
        if (templ && hasSelection && j != selectedROI && moveMode != 2)
            continue;
        if (templ && algorithm == RegionLabel::kDefect)
            paintKernelSquares(p, store, stage, j);

        if (!shownOK() && !shownRegionOK(stage, j) && alarmLive && defectBoxes && !frameHeld) {
            p.save();
            p.scale(showSW, showSH);
            p.setPen(Qt::red);
            p.setBrush(Qt::NoBrush);
            const auto& boxes = defectBoxes[stage][j];
            const int n = qBound(0, boxes[0][0], kDefectBoxSlots - 1);
            for (int b = 1; b <= n; ++b)
                p.drawRect(QRect(QPoint(boxes[b][0], boxes[b][1]), QPoint(boxes[b][2] - 1, boxes[b][3] - 1)));
            p.restore();
        }

        QColor colour = Qt::darkBlue;
        if (win->screenState != ScreenState::Live && (templ || hadFrame()))
            colour = shownOK() || shownRegionOK(stage, j) ? Qt::green : Qt::red;
        p.save();
        p.scale(winSW, winSH);
        p.setPen(colour);
        p.setBrush(Qt::NoBrush);
        QPoint anchor;
        switch (store.roiShape[stage][j]) {
        case kShapeRect:
            store.roiRect[stage][j].Draw(p);
            anchor = store.roiRect[stage][j].rect.topLeft();
            break;
        case kShapeCircle:
            store.roiCircle[stage][j].Draw(p);
            anchor = store.roiCircle[stage][j].rect.topLeft();
            break;
        case kShapePolygon: {
            RePolygon& poly = store.roiPolygon[stage][j];
            poly.Draw(p);
            if (poly.count() > 0)
                anchor = poly.points[0];
            if (templ && j == selectedROI && ctrlObject >= 0 && ctrlObject < poly.count()) {
                const QPoint v = poly.points[ctrlObject];
                p.setPen(QPen(Qt::cyan, 2));
                p.drawEllipse(QRect(QPoint(v.x() - 5, v.y() - 5), QPoint(v.x() + 4, v.y() + 4)));
            }
            break;
        }
        default:
            break;
        }
        p.restore();
        const QString label = RegionLabel::text(store, stage, j, shownRegionValue(stage, j), RegionLabel::Use::View);
        if (templ && hasSelection) {
            *selectedLabel = label;
        } else {
            p.setPen(colour);
            p.setFont(evenFont(30, winSW, winSH));
            OutlinedText::draw(p, QRectF(anchor.x() * winSW, (anchor.y() - 26) * winSH, 400 * winSW, 25 * winSH),
                               Qt::AlignLeft | Qt::AlignVCenter, label);
        }
    }
}

QByteArray CammerWidget::regionKey(const CammerSingleton& store, int stage) const
{
    // Everything paintRegions draws the live regions from; the labels are
    // compared as text, so a new value redraws them and a repeated one not.
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    const int regions = qBound(0, store.roiNum[stage], kRegionsPerStage);
    const bool boxes = !shownOK() && win->screenState == ScreenState::Alarm && gSource == EditorSource::Live && defectBoxes && !frameHeld;
    out << width() << height() << winSW << winSH << showSW << showSH << quintptr(&store) << stage << regions
        << win->screenState << gSource << shownOK() << boxes << hadFrame();
    for (int j = 0; j < regions; ++j) {
        out << store.roiFunc[stage][j] << store.roiShape[stage][j] << shownRegionOK(stage, j);
        switch (store.roiShape[stage][j]) {
        case kShapeRect: {
            const ClustomRect& r = store.roiRect[stage][j];
            out << r.rect << r.selected;
            break;
        }
        case kShapeCircle: {
            const Circle& c = store.roiCircle[stage][j];
            out << c.rect << c.centerX << c.centerY << c.radius << c.innerRadius << c.selected;
            break;
        }
        case kShapePolygon: {
            const RePolygon& poly = store.roiPolygon[stage][j];
            out << poly.count() << poly.selected;
            for (int k = 0; k < poly.count(); ++k)
                out << poly.points[k];
            break;
        }
        default:
            break;
        }
        if (boxes && !shownRegionOK(stage, j)) {
            const auto& b = defectBoxes[stage][j];
            const int n = qBound(0, b[0][0], kDefectBoxSlots - 1);
            out << n;
            for (int k = 1; k <= n; ++k)
                out << b[k][0] << b[k][1] << b[k][2] << b[k][3];
        }
        out << RegionLabel::text(store, stage, j, shownRegionValue(stage, j), RegionLabel::Use::View);
    }
    return key;
}

void CammerWidget::paintRegionLayer(QPainter& p, CammerSingleton& store, int stage)
{
    QByteArray key = regionKey(store, stage);
    if (key != regionLayerKey || regionLayer.size() != size()) {
        regionLayer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        regionLayer.fill(Qt::transparent);
        QPainter layer(&regionLayer);
        layer.setFont(p.font());
        layer.setPen(p.pen());
        QString unused;
        paintRegions(layer, store, stage, &unused);
        regionLayerKey = std::move(key);
    }
    p.drawImage(0, 0, regionLayer);
}

void CammerWidget::paintStatus(QPainter& p, int stage, const QString& selectedLabel)
{
    const bool templ = gSource == EditorSource::Template;
    QColor pen;
    QString state;
    runState(win, false, &pen, &state);
    const QString title = message(Msg::Cam).arg(cameraNo + 1).arg(stageName(stage), state);
    QString countdown;
    for (int s = 0; s < gDNum && s < kStages; ++s) {
        if (win->stageTimer[s] && win->stageTimer[s]->isActive()) {
            if (win->countdown[s] > 0.02f)
                countdown = QString::number(double(win->countdown[s]), 'g', 3);
            break;
        }
    }
    const QString third = templ ? message(Msg::Templates).arg(templateShown + 1).arg(templateCount[stage]).arg(selectedLabel)
                                : message(Msg::NGTotalFPS).arg(gFailNum[cameraNo]).arg(gAllNum[cameraNo]).arg(fps);
    const StatusLayout::Places at =
        StatusLayout::places(title, countdown, templ ? StatusLayout::kTemplatesX : StatusLayout::kCountersX);
    p.setPen(pen);
    fullScreenText(p, statusLines[0], winSW, winSH, at.title, 40, StatusLayout::kTitlePixels, title);
    if (!countdown.isEmpty())
        fullScreenText(p, statusLines[1], winSW, winSH, at.countdown, 40, StatusLayout::kCountdownPixels, countdown);
    p.setPen(Qt::green);
    fullScreenText(p, statusLines[2], winSW, winSH, at.third, 40, StatusLayout::kThirdPixels, third);
    if (templ)
        fullScreenText(p, statusLines[3], winSW, winSH, 5, 85, 40, gTempTime);
}

void CammerWidget::paintShapeInProgress(QPainter& p)
{
    p.setPen(Qt::green);
    p.setBrush(Qt::NoBrush);
    switch (win->drawMode) {
    case DrawMode::Polygon: {
        const int n = qBound(0, drawPointCount, kMaxPolygonPoints);
        p.setPen(QPen(Qt::green, 2));
        for (int i = 1; i < n; ++i)
            p.drawLine(drawPoints[i - 1], drawPoints[i]);
        if (n > 0) {
            const QPoint f = drawPoints[0];
            p.setPen(QPen(Qt::cyan, 2));
            p.drawEllipse(QRect(QPoint(f.x() - 5, f.y() - 5), QPoint(f.x() + 4, f.y() + 4)));
        }
        break;
    }
    case DrawMode::Circle:
        drawCircle.Draw(p);
        break;
    case DrawMode::Rectangle:
        drawRect.Draw(p);
        break;
    default:
        break;
    }
}
