// GrayMatch: the model's store, written as Read takes it back, and the checks
// that what was read can be judged with.
#include "graymatch.h"
#include "graymatchparts.h"

#include "modelstream.h"

#include <algorithm>

using namespace GrayMatchParts;

// What a model is stored as: the folded samples (held only until it is
// trained), then what judging reads. The rest is derived again on reading.
std::array<cv::Mat GrayMatch::*, 13> GrayMatch::Stored()
{
    return {&GrayMatch::mask,  &GrayMatch::erodedMin, &GrayMatch::dilatedMax, &GrayMatch::smoothSum,
            &GrayMatch::rawMin, &GrayMatch::rawMax,   &GrayMatch::smoothMin,  &GrayMatch::smoothMax,
            &GrayMatch::lower, &GrayMatch::upper,     &GrayMatch::edge,       &GrayMatch::smoothMean,
            &GrayMatch::allowed};
}

void GrayMatch::Write(QDataStream& s) const
{
    using namespace ModelStream;
    put(s, size);
    for (cv::Mat GrayMatch::*m : Stored())
        put(s, this->*m);
    put(s, patchTolerance);
    put(s, patchAmplify);
    put(s, samples);
    put(s, created);
    put(s, valid);
    put(s, patchLow);
    put(s, patchHigh);
    put(s, lightSites);
    put(s, edgeSites);
    put(s, trainedSensitivity);
    ring.Write(s);
    put(s, edgeDirection);
}

bool GrayMatch::Read(QDataStream& s)
{
    using namespace ModelStream;
    GrayMatch g;
    get(s, g.size);
    for (cv::Mat GrayMatch::*m : Stored())
        get(s, g.*m);
    get(s, g.patchTolerance);
    get(s, g.patchAmplify);
    get(s, g.samples);
    get(s, g.created);
    get(s, g.valid);
    get(s, g.patchLow);
    get(s, g.patchHigh);
    get(s, g.lightSites);
    get(s, g.edgeSites);
    get(s, g.trainedSensitivity);
    const bool ringRead = g.ring.Read(s, g.size);
    get(s, g.edgeDirection);
    if (!ringRead || s.status() != QDataStream::Ok || (g.valid && (!g.Judgeable() || !g.PreparedFits()))) {
        *this = GrayMatch();
        return false;
    }
    // What judging reads at the sites is looked up again: a few hundred
    // values, where the limits and the sites themselves take a look at
    // every pixel.
    if (g.valid)
        g.PrepareSiteModels();
    *this = std::move(g);
    return true;
}

bool GrayMatch::PreparedFits() const
{
    const auto fits = [this](const cv::Mat& m, int type) { return m.type() == type && m.size() == size; };
    const auto within = [this](const std::vector<cv::Point>& sites, size_t most) {
        const cv::Rect whole(cv::Point(0, 0), size);
        return sites.size() <= most
            && std::all_of(sites.begin(), sites.end(), [&whole](const cv::Point& q) { return whole.contains(q); });
    };
    // Each direction a band of the share table, or the one past them (no one
    // direction).
    return fits(patchLow, CV_16SC1) && fits(patchHigh, CV_16SC1) && fits(edgeDirection, CV_8UC1)
        && cv::checkRange(edgeDirection, true, nullptr, 0, kEdgeDirections + 1) && within(lightSites, kLightPoints)
        && within(edgeSites, kEdgeSites);
}

bool GrayMatch::Judgeable() const
{
    const auto fits = [this](const cv::Mat& m, int type) { return m.type() == type && m.size() == size; };
    return samples > 0 && created && size.area() > 0 && fits(rawMin, CV_8UC1)
        && fits(rawMax, CV_8UC1) && fits(smoothMin, CV_16UC1) && fits(smoothMax, CV_16UC1) && fits(lower, CV_8UC1)
        && fits(upper, CV_8UC1) && fits(edge, CV_16UC1) && fits(smoothMean, CV_32FC1) && fits(allowed, CV_8UC1);
}
