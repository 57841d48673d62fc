// What a camera view shows: the picture, the regions of the current stage
// with their verdict colours and labels, the verdict, and the status lines.
#include "cammerwidget.h"

#include "main.h"
#include "mojuwizard.h"
#include "panelstyle.h"
#include "wizardpara.h"

#include <QPainter>
#include <opencv2/imgproc.hpp>
#include <QTimer>
#include <cstring>

using PanelStyle::message;

namespace {

QString stageName(int stage)
{
    if (gpWPara && gpWPara->machineMode != 0)
        return message(372 + qBound(0, stage, 3));
    return message(263 + qBound(0, stage, 1));
}

QString regionLimit(const CammerSingleton& store, int g, int j)
{
    const int p1 = store.roiPara1[g][j];
    const int p2 = store.roiPara2[g][j];
    switch (store.roiFunc[g][j]) {
    case 0:
        return gpWPara->isRegionKernel ? QString::number(p2) : QString::number(gpWPara->defectArea);
    case 1:
        return QStringLiteral("%1--%2").arg(p1).arg(p2);
    case 6:
        return QString::number(p1);
    case 9:
        return QStringLiteral("%1--%2").arg(p1).arg(p2 & 0xFF);
    default:
        return QString::number(p2);
    }
}

} // namespace

void CammerWidget::fillShowBuffer()
{
    if (gisColor) {
        std::memcpy(showBuffer.data(), displayFrame.data(), size_t(frameBytes));
    } else {
        const uchar* g = displayFrame.data();
        uint* out = showBuffer.data();
        for (int i = 0; i < pixelCount; ++i)
            out[i] = 0xFF000000u | uint(g[i]) * 0x010101u;
    }
}

void CammerWidget::paintRegions(QPainter& p, int stage, bool verdictShown)
{
    CammerSingleton& store = *savedStore;
    const int count = qBound(0, store.roiNum[stage], kRegionsPerStage);
    const bool alarmLive = win->screenState == 2 && gSource == 1;
    p.setFont(PanelStyle::font(30));
    for (int j = 0; j < count; ++j) {
        if (store.roiFunc[stage][j] == 3)
            continue; // positioning regions belong to the template view
        QColor colour = Qt::darkBlue;
        if (win->screenState != 0)
            colour = detectOK || regionOK[stage][j] ? Qt::green : Qt::red;
        // Defect boxes, image coordinates.
        if (!detectOK && !regionOK[stage][j] && alarmLive) {
            p.save();
            p.scale(double(showSW), double(showSH));
            p.setPen(QPen(Qt::red, 2));
            const int n = qBound(0, defectBoxes[stage][j][0][0], kDefectBoxSlots - 1);
            for (int b = 1; b <= n; ++b) {
                const int* box = defectBoxes[stage][j][b];
                p.drawRect(QRect(QPoint(box[0], box[1]), QPoint(box[2] - 1, box[3] - 1)));
            }
            p.restore();
        }
        // Shape and label, full-screen coordinates.
        p.save();
        p.scale(double(winSW), double(winSH));
        p.setPen(QPen(colour, 3));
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
        case kShapePolygon:
            store.roiPolygon[stage][j].Draw(p);
            if (store.roiPolygon[stage][j].pointNum > 0)
                anchor = store.roiPolygon[stage][j].points[0];
            break;
        default:
            break;
        }
        const QString value = store.roiFunc[stage][j] == 9 ? QString::number(regionValue[stage][j] / 100.0)
                                                            : QString::number(regionValue[stage][j]);
        const QString label = count <= 10 ? QStringLiteral("%1: %2 / %3 ").arg(j + 1).arg(regionLimit(store, stage, j), value)
                                          : QStringLiteral("%1: %2").arg(j + 1).arg(value);
        p.setPen(colour);
        p.drawText(QRect(anchor.x(), anchor.y() - 26, 400, 25), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.restore();
    }
    Q_UNUSED(verdictShown);
}

void CammerWidget::paintEvent(QPaintEvent*)
{
    if (!isOpen || cameraNo >= numCamera)
        return;
    QPainter p(this);
    const int stage = qBound(0, win->curStage, allocatedStages() - 1);

    const bool marks = win->screenState == 2 && gSource == 1 && blinkPhase == 1 && !detectOK;
    if (!marks) {
        // The usual case: the frame scaled to the view first, then made
        // 32-bit, so that a pass spends little of the GUI thread on pictures.
        const cv::Mat frame(imageHeight, imageWidth, gisColor ? CV_8UC4 : CV_8UC1, displayFrame.data());
        cv::resize(frame, viewFrame, cv::Size(qMax(1, width()), qMax(1, height())), 0, 0, cv::INTER_NEAREST);
        if (!gisColor)
            cv::cvtColor(viewFrame, viewFrame, cv::COLOR_GRAY2BGRA);
        p.drawImage(0, 0, QImage(viewFrame.data, viewFrame.cols, viewFrame.rows, int(viewFrame.step), QImage::Format_RGB32));
    }
    if (marks)
        fillShowBuffer();
    // Defect marks of the failed regions blink during the NG alarm.
    if (marks) {
        for (int j = 0; j < qBound(0, savedStore->roiNum[stage], kRegionsPerStage); ++j) {
            if (regionOK[stage][j])
                continue;
            const QRect box = savedStore->RegionImageRect(stage, j).intersected(QRect(0, 0, imageWidth, imageHeight));
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (blobImage[size_t(y) * size_t(imageWidth) + size_t(x)])
                        showBuffer[size_t(y) * size_t(imageWidth) + size_t(x)] = 0xFFFF0000u;
        }
    }
    if (marks)
        p.drawImage(rect(), showImage);

    const bool layer = win->screenState == 1 || (win->screenState == 0 && gpWPara->isRealTimeROI) ||
                       (win->screenState == 2 && gSource == 1);
    if (layer) {
        p.setFont(PanelStyle::font(45));
        if (win->screenState == 1 || gSource == 1) {
            p.setPen(detectOK ? Qt::green : Qt::red);
            p.drawText(5, 85, detectOK ? QStringLiteral("OK") : QStringLiteral("NG"));
        }
        paintRegions(p, stage, win->screenState == 1);
    }

    // Status lines in full-screen coordinates.
    p.save();
    p.scale(double(winSW), double(winSH));
    QColor pen = Qt::green;
    QString state;
    if (win->runState == 2) {
        pen = Qt::cyan;
        state = message(310);
    } else if (win->runState == 3) {
        pen = Qt::red;
        state = message(311);
    } else {
        state = win->stagePhase == 1 ? message(312) : win->stagePhase == 2 ? message(528) : win->stagePhase == 3 ? message(529) : QString();
    }
    p.setFont(PanelStyle::font(45));
    p.setPen(pen);
    p.drawText(5, 40, message(313).arg(cameraNo + 1).arg(stageName(stage), state));
    for (int s = 0; s < gDNum; ++s) {
        if (win->stageTimer[s] && win->stageTimer[s]->isActive()) {
            if (win->countdown[s] > 0.02f)
                p.drawText(525, 40, QString::number(double(win->countdown[s]), 'g', 3));
            break;
        }
    }
    p.setFont(PanelStyle::font(40));
    p.setPen(Qt::green);
    p.drawText(750, 40, message(316).arg(gFailNum[cameraNo].load()).arg(gAllNum[cameraNo].load()).arg(fps));
    p.restore();
}
