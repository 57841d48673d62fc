// Result images: the judged frame with its verdict, region outlines, limits
// and values, composed into the hand-over buffers that the result-image
// thread writes.
#include "cammerwidget.h"

#include "main.h"
#include "mojuwizard.h"
#include "panelstyle.h"
#include "wizardpara.h"

#include <QDebug>
#include <QMutexLocker>
#include <QPainter>
#include <cstring>

using PanelStyle::message;

namespace {

QString limitText(const CammerSingleton& store, int g, int j, int value)
{
    const int p1 = store.roiPara1[g][j];
    const int p2 = store.roiPara2[g][j];
    switch (store.roiFunc[g][j]) {
    case 0:
        return gpWPara->isRegionKernel ? QString::number(p2) : QString::number(gpWPara->defectArea);
    case 6:
        return QString::number(p1);
    case 1:
        return QStringLiteral("%1--%2").arg(p1).arg(p2);
    case 9:
        return QStringLiteral("%1--%2 / %3 ").arg(p1).arg(p2 & 0xFF).arg(value / 100.0);
    default:
        return QString::number(p2);
    }
}

} // namespace

void CammerWidget::SaveFailImage(int stage, int kind)
{
    qInfo("**********************SaveFailImage start****************************");
    if (!isOpen || stage < 0 || stage >= kStages || !gpFailImage[cameraNo][stage][kind & 1]) {
        qWarning() << "camera" << cameraNo + 1 << ": no result-image buffer for stage" << stage + 1;
        return;
    }
    QImage image(imageWidth, imageHeight, QImage::Format_RGB32);
    if (gisColor) {
        for (int y = 0; y < imageHeight; ++y)
            std::memcpy(image.scanLine(y), inspectImage.data() + size_t(y) * size_t(imageWidth) * 4, size_t(imageWidth) * 4);
    } else {
        for (int y = 0; y < imageHeight; ++y) {
            const uchar* g = inspectImage.data() + size_t(y) * size_t(imageWidth);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < imageWidth; ++x)
                out[x] = 0xFF000000u | uint(g[x]) * 0x010101u;
        }
    }
    {
        QPainter p(&image);
        p.setFont(PanelStyle::font(26));
        p.setPen(kind == 0 ? Qt::red : Qt::green);
        p.drawText(5, 80, kind == 0 ? QStringLiteral("NG") : QStringLiteral("OK"));
        if (win && win->doorTrigger)
            p.drawText(5, 110, message(265));
        p.setFont(PanelStyle::font(16));
        const CammerSingleton& store = *savedStore;
        const int count = qBound(0, store.roiNum[stage], kRegionsPerStage);
        QPoint anchor(5, 80);
        for (int r = 0; r < count; ++r) {
            const bool ok = regionOK[stage][r];
            if (!ok) {
                QMutexLocker lock(pMutexSaveFail);
                if (gFailIndex[cameraNo][stage] == 0)
                    gFailIndex[cameraNo][stage] = r + 1;
            }
            const QColor colour = ok ? Qt::green : Qt::red;
            p.setPen(QPen(colour, 2));
            if (!ok) {
                const int n = qBound(0, defectBoxes[stage][r][0][0], kDefectBoxSlots - 1);
                for (int b = 1; b <= n; ++b) {
                    const int* box = defectBoxes[stage][r][b];
                    p.drawRect(QRect(QPoint(box[0], box[1]), QPoint(box[2] - 1, box[3] - 1)));
                }
            }
            switch (store.roiShape[stage][r]) {
            case kShapeRect:
                p.drawRect(store.roiRect[stage][r].imageRect);
                anchor = store.roiRect[stage][r].imageRect.topLeft();
                break;
            case kShapePolygon: {
                const RePolygon& poly = store.roiPolygon[stage][r];
                if (poly.pointNum > 0) {
                    p.drawPolygon(poly.imagePoints, poly.pointNum, Qt::OddEvenFill);
                    anchor = poly.imagePoints[0];
                }
                break;
            }
            case kShapeCircle: {
                const Circle& c = store.roiCircle[stage][r];
                p.drawEllipse(QPoint(c.imageCenterX, c.imageCenterY), c.imageRadius, c.imageRadius);
                anchor = QPoint(c.imageCenterX, c.imageCenterY);
                break;
            }
            default:
                break;
            }
            const QString value = QString::number(regionValue[stage][r]);
            const QString label = count <= 10
                                      ? QStringLiteral("%1: %2 / %3 ").arg(r + 1).arg(limitText(store, stage, r, regionValue[stage][r]), value)
                                      : QStringLiteral("%1: %2").arg(r + 1).arg(value);
            p.setPen(colour);
            p.drawText(QRect(anchor.x(), anchor.y() - 26, 400, 25), Qt::AlignLeft | Qt::AlignVCenter, label);
        }
    }
    {
        QMutexLocker lock(pMutexSaveFail);
        for (int y = 0; y < imageHeight; ++y)
            std::memcpy(gpFailImage[cameraNo][stage][kind & 1] + size_t(y) * size_t(imageWidth) * 4, image.constScanLine(y),
                        size_t(imageWidth) * 4);
    }
    qInfo("**********************SaveFailImage end****************************");
}

void CammerWidget::UpdateFailImage(int stage, int kind)
{
    qInfo("**********************UpdateFailImage start****************************");
    if (!win || stage < 0 || stage >= kStages || !gpFailImage[cameraNo][stage][kind & 1])
        return;
    int& state = win->resultState[cameraNo][stage];
    QString text;
    int next = state;
    switch (state) {
    case 4: text = message(120) + message(47); next = 9; break;
    case 5: text = message(120) + message(48); next = 9; break;
    case 6: text = message(120) + message(338); next = 9; break;
    case 7: text = message(120) + message(61); next = 8; break;
    case 8: text = message(143); next = 10; break;
    default: break;
    }
    if (!text.isEmpty()) {
        QImage image(imageWidth, imageHeight, QImage::Format_RGB32);
        uchar* buffer = gpFailImage[cameraNo][stage][kind & 1];
        const size_t row = size_t(imageWidth) * 4;
        {
            QMutexLocker lock(pMutexSaveFail);
            for (int y = 0; y < imageHeight; ++y)
                std::memcpy(image.scanLine(y), buffer + size_t(y) * row, row);
        }
        {
            QPainter p(&image);
            p.setFont(PanelStyle::font(26));
            p.setPen(Qt::red);
            p.drawText(55, 80, text);
        }
        QMutexLocker lock(pMutexSaveFail);
        for (int y = 0; y < imageHeight; ++y)
            std::memcpy(buffer + size_t(y) * row, image.constScanLine(y), row);
    }
    state = next;
    qInfo("**********************UpdateFailImage end****************************");
}
