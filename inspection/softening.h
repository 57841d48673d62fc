#pragma once
// How much softer a frame is than its templates.
//
// A camera that shakes on a running machine while it exposes, or a lens a
// little out of focus, spreads the light of each point of the mould over a
// small kernel: a short line along the shake, or a round spot. Every edge of
// the mould then departs from the sharp templates by far more than noise,
// across the whole frame, although nothing on the mould changed. A part left
// in the mould is no such copy: it adds an edge or an area of its own that
// no blur of the templates holds.
//
// SofteningKernel tries a small family of such kernels (round spots of a few
// sizes, lines of 3 to 11 px in twelve directions) on a reference picture
// (the templates' mean, as the defect model keeps it) at sample points where
// the reference has edges, refines the one that lays the blurred reference
// closest onto what the frame shows there, and returns it where it does so
// clearly better than the reference as it is. The family is a coarse net:
// its kernel is refined in length or size, direction and centre (a shaken
// camera is seen where it spent its exposure, and positioning puts a frame
// back by whole pixels or a part of one), so that a shake of any length and
// direction, its centre up to a pixel off, is laid as closely onto the frame
// as one of the net's own. A foreign object covers a small share of the
// points and, departing from every blur alike, does not choose the kernel;
// a sharp frame keeps none.
#include <opencv2/core.hpp>

#include <vector>

// reference: CV_32F. live[i]: the frame (brought to the reference's light)
// at sites[i]. Returns a CV_32F kernel of odd size summing to 1 (its light
// centred up to a pixel off the middle), or an empty Mat where no kernel
// explains the frame clearly better than none.
cv::Mat SofteningKernel(const cv::Mat& reference, const std::vector<cv::Point>& sites,
                        const std::vector<float>& live);

