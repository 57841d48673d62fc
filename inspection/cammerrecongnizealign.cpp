// CammerRecong: alignment of the raw frame onto the stage's template (homography).
#include "cammerrecongnize.h"
#include "cammerrecongnizeparts.h"

#include "cammersingleton.h"
#include "cammerwidgetbase.h"

#include <algorithm>
#include <cstring>

using namespace CammerRecongParts;

namespace {

// Keypoint count asked of the alignment template; a template with fewer is still kept, and only a
// warning is logged.
constexpr int kMinAlignFeatures = 300;
constexpr float kMatchConf = 0.4f;

} // namespace

// Builds stage g's alignment template from the grey of its first template slot. The mask is the
// union of its alignment regions, or the default window when none is usable. With no template, no
// frame or an OpenCV failure, homo[g] is reset to a fresh ImgHomoTrans.
void CammerRecong::CreateHomoShape(int g)
{
    if (!ValidStage(g) || !view || !store)
        return;
    const Training training(*this, g, kPartHomo);
    if (Field(&WizardPara::isHomography) == 0)
        return;
    BuildFit(g);
    const int slot = FirstTemplateSlot(g);
    if (slot < 0 || !FrameReady()) {
        homo[g] = ImgHomoTrans();
        qWarning("camera %d stage %d: no template, no alignment template built", view->cameraNo, g);
        return;
    }
    const cv::Mat templ = GreyTemplate(g, slot);
    cv::Mat mask = cv::Mat::zeros(templ.size(), CV_8UC1);
    bool anyRegion = false;
    // The stored count is clamped, so 70 reads only 50 regions and a negative count reads none.
    const int n = std::clamp(store->roiNum[g], 0, 50);
    for (int j = 0; j < n; ++j) {
        if (store->roiFunc[g][j] != kAlgAlignment)
            continue;
        RegionPart part;
        // A region that fails with a nonzero code is left out alone; the rest still build the
        // mask.
        const int code = Region(*store, view->roiMask, g, j, part);
        if (code != 0) {
            qWarning("camera %d stage %d: alignment region %d left out (code %d)", view->cameraNo, g, j, code);
            continue;
        }
        // Where rectangles overlap, the later region's mask decides.
        part.mask.copyTo(mask(part.rect));
        anyRegion = true;
    }
    if (!anyRegion)
        mask(DefaultWindow(templ.cols, templ.rows)).setTo(255);
    try {
        if (!homo[g].setTemplate(templ, mask, kMinAlignFeatures))
            qWarning("camera %d stage %d: alignment template from slot %d has %d keypoints (%d wanted)",
                     view->cameraNo, g, slot, homo[g].templateKeypoints(), kMinAlignFeatures);
    } catch (const cv::Exception& e) {
        // Reset so that a template half built before the exception is not used for matching.
        homo[g] = ImgHomoTrans();
        qWarning("camera %d stage %d: alignment template failed: %s", view->cameraNo, g, e.what());
    }
}

// Kept until RefuseNotAligned in judging reads it, marks the stage NG and clears it.
void CammerRecong::FrameNotAligned(int g, const QString& why)
{
    notAligned[g] = why;
    // Printed one-based: camera 0, stage 2 appears as "Camera 1, stage 3".
    qWarning().noquote() << QStringLiteral("Camera %1, stage %2: %3; the stage is NG")
                                .arg(view->cameraNo + 1)
                                .arg(g + 1)
                                .arg(why);
}

QString CammerRecong::NotAligned(int g) const
{
    // An out-of-range stage gives an empty reason, the same as an aligned stage.
    return ValidStage(g) ? notAligned[g] : QString();
}

// Returns true on every path; a frame that is not aligned goes on unwarped rather than stopping
// the stage.
bool CammerRecong::HomoTransShape(int g)
{
    if (!ValidStage(g) || !FrameReady())
        return true;
    // Per-frame state is cleared first, so a refused or failed warp cannot leave the previous
    // frame's homography in alignedBy or colourWarped.
    notAligned[g].clear();
    alignedBy[g].release();
    colourWarped = false;
    if (Field(&WizardPara::isHomography) != 0 && homo[g].templateKeypoints() > 0) {
        cv::Mat raw = Frame(view->rawFrame);
        // A colour frame is warped whole, into a picture of the engine's own.
        cv::Mat aligned = gisColor ? alignedColour : Frame(view->alignedImage);
        // A frame the features cannot place (a smooth, dark or repeating
        // mould) is no finding: it goes on as it came, to be positioned and
        // judged as with the alignment off.
        try {
            if (homo[g].transImageHomo(raw, aligned, kMatchConf)) {
                if (gisColor)
                    alignedColour = aligned;
                const FrameFit& fit = frameFit[g];
                colourWarped = gisColor != 0;
                alignedBy[g] = homo[g].lastHomography();
                // Without a valid fit the warp is kept unchecked.
                if (!fit.Valid())
                    return true;
                const FrameFit::Reduced reduced = fit.Reduce(GreyOf(raw));
                // The identity gives the unwarped frame's fit as the baseline, and the warp
                // survives only if Better(warped, as) holds.
                const double as = fit.Fit(reduced, cv::Mat::eye(3, 3, CV_64F));
                const double warped = fit.Fit(reduced, homo[g].lastHomography());
                if (FrameFit::Better(warped, as))
                    return true;
                alignedBy[g].release();
                colourWarped = false;
                qInfo("camera %d stage %d: alignment fits the judged area no better than the frame (%.4f, %.4f); "
                      "frame used as it came",
                      view->cameraNo, g, warped, as);
            } else {
                qInfo("camera %d stage %d: alignment refused (%s); frame used as it came", view->cameraNo, g,
                      qPrintable(homo[g].lastReason()));
            }
        } catch (const cv::Exception& e) {
            alignedBy[g].release();
            colourWarped = false;
            qWarning("camera %d stage %d: alignment failed (%s); frame used as it came", view->cameraNo, g, e.what());
        }
    }
    // Every grey path that did not keep a warp reaches here and overwrites alignedImage with the
    // raw frame. For colour frames, AlignedFrame picks raw or warped by colourWarped.
    if (!gisColor)
        std::memcpy(view->alignedImage.data(), view->rawFrame.data(), size_t(view->frameBytes));
    return true;
}
