/*
 * Proposes a defect region where the enlarged camera's first templates of stages 0 and 1 differ,
 * and appends it as a selected polygon to the chosen stage of that camera's edited store.
 * greyTemplate turns each template into an 8-bit grey image. AutogenerationRegion checks the view
 * and the stage, scales the proposal to display coordinates, builds the mask and sets the region's
 * parameters.
 */
#include "cammerwidget.h"
#include "conversions.h"
#include "main.h"
#include "mojuwizard.h"
#include "regionproposal.h"
#include "wizardpara.h"

#include <QDebug>
#include <opencv2/imgproc.hpp>

namespace {

// A template as an 8-bit grey image (colour templates converted).
cv::Mat greyTemplate(CammerWidget* v, int stage)
{
    v->useStage(stage);
    uchar* t = v->templateSlot(stage, 0);
    if (!t)
        return cv::Mat();
    // A frame of one byte per pixel is already grey and is wrapped without copying; colour bytes
    // are converted into a new image.
    if (v->frameBytes == v->pixelCount)
        return cv::Mat(v->imageHeight, v->imageWidth, CV_8UC1, t);
    cv::Mat grey;
    cv::cvtColor(cv::Mat(v->imageHeight, v->imageWidth, CV_8UC(kColourPixelBytes), t), grey, cv::COLOR_BGR2GRAY);
    return grey;
}

} // namespace

bool MoJuWizard::AutogenerationRegion(int stage)
{
    // While the views are tiled there is no enlarged camera to work on.
    if (showCamera < 0 || showCamera >= numCamera || showCamera >= 8 || !cammerWidget[showCamera])
        return false;
    CammerWidget* v = cammerWidget[showCamera];
    if (stage < 0 || stage >= kStages || v->allocatedStages() < 2)
        return false;
    CammerSingleton& s = *v->editStore;
    const int n = s.roiNum[stage];
    // Appended to the stage's regions; a full stage is left alone.
    if (n < 0 || n >= kRegionsPerStage) {
        qInfo() << "automatic region: stage" << stage << "holds" << n << "regions; nothing added";
        return false;
    }
    RegionProposal proposal;
    if (!proposeRegion(greyTemplate(v, 0), greyTemplate(v, 1), &proposal))
        return false;

    std::vector<QPoint> display;
    display.reserve(proposal.polygon.size());
    for (const cv::Point& p : proposal.polygon)
        display.emplace_back(int(p.x * v->showScaleX), int(p.y * v->showScaleY));
    RePolygon& poly = s.roiPolygon[stage][n];
    if (!poly.SetPoints(int(display.size()), display.data()))
        return false;
    poly.setShowA(v->showScaleX, v->showScaleY);
    poly.setImageRect();
    poly.SetSelected(true);
    v->editRoiMask[stage][n] = poly.UpdateMask();
    s.roiShape[stage][n] = kShapePolygon;
    s.roiFunc[stage][n] = 0;
    s.roiPara1[stage][n] = proposal.sensitivity;
    s.roiPara2[stage][n] = gpWPara ? gpWPara->defectArea : 0;
    s.roiPara3[stage][n] = gpWPara ? gpWPara->defectKernel : 0;
    // The count grows only after every step has succeeded, so an early false return leaves roiNum
    // unchanged.
    s.roiNum[stage] = n + 1;
    drawMode = DrawMode::Select;
    v->selectedROI = -1;
    update();
    return true;
}
