#pragma once
// Grey-level band selection used by region judging and its preview.
#include <opencv2/core.hpp>

// dst: 8-bit, src's size, 255 where lo <= src <= hi, else 0 (all 0 when the
// band is empty or lies outside 0..255). src is 8-bit single channel.
void ThresholdFUNC(cv::Mat src, cv::Mat& dst, int lo, int hi);

// Kept for old callers; does nothing.
void Threshold(const cv::Mat& src, const cv::Mat& mask, cv::Mat dst, int lo, int hi);
