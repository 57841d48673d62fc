#pragma once
// Proposing an inspection region from two templates: where the product stage
// template and the mould stage template differ, the convex outline of the
// (smoothed and widened) difference, with a defect sensitivity derived from
// how strongly they differ there.
#include <opencv2/core/mat.hpp>
#include <vector>

struct RegionProposal {
    std::vector<cv::Point> polygon;  // image coordinates, at most 8096 vertices
    int sensitivity = 0;             // first parameter of a defect region
};

// a and b: 8-bit single-channel images of the same size. False (and nothing
// proposed) when they do not differ beyond isolated pixels.
bool proposeRegion(const cv::Mat& a, const cv::Mat& b, RegionProposal* out);
