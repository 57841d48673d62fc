#pragma once
// Moving and turning a frame so that the positioning pattern lies where it
// lies in the template.
#include <opencv2/core.hpp>

// Moves the content of src by (+dx, +dy) into dst: dst(r, c) = src(r - dy,
// c - dx), 0 where that lies outside src. dst is written in place when it
// already has src's size and type, otherwise it is (re)allocated. A source
// without rows changes nothing. src and dst may share their data.
void MoveImage(cv::Mat src, cv::Mat& dst, int dx, int dy);

// Moves src by shift, then turns it by angle degrees (counter-clockwise
// positive, as cv::getRotationMatrix2D counts) about centre, given in frame
// coordinates after the move, with bilinear interpolation and 0 outside. dst
// gets src's size (written in place as MoveImage).
// Done as one warp of the frame: the same as moving and turning the frame on a
// zero-bordered canvas large enough for any turn and cropping it back, without
// building the canvas, so content moved past the frame's edge and turned back
// in is kept.
void TransformImage(cv::Mat src, cv::Mat& dst, cv::Point shift, cv::Point centre, double angle);
