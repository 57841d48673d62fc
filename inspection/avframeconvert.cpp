/*
 * Converts a decoded video frame into an OpenCV picture of the camera view's image size. swscale
 * changes only the pixel format, at the frame's own size: RGB24 when gisColor is set, 8-bit grey
 * otherwise. The converted frame is centred on a black picture of imageWidth by imageHeight. A
 * null argument, a frame larger than the view's image, an unconvertible format or a short
 * conversion gives an empty Mat, with a warning for the last three.
 */
#include "cammerwidgetbase.h"
#include "conversions.h"
#include "main.h"

#include <QtDebug>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

cv::Mat avframe_to_cvmat(AVFrame* frame, CammerWidgetBase* view)
{
    if (!frame || !view)
        return cv::Mat();
    const int w = frame->width;
    const int h = frame->height;
    if (w <= 0 || h <= 0 || w > view->imageWidth || h > view->imageHeight) {
        qWarning() << "video frame of" << w << "x" << h << "does not fit the camera image of"
                   << view->imageWidth << "x" << view->imageHeight;
        return cv::Mat();
    }
    const bool colour = gisColor != 0;
    SwsContext* ctx = sws_getContext(w, h, AVPixelFormat(frame->format), w, h,
                                     colour ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_GRAY8,
                                     SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!ctx) {
        qWarning() << "video frame format" << frame->format << "cannot be converted";
        return cv::Mat();
    }
    // Rows padded to 64 bytes, as swscale's vector code may write whole blocks.
    const int channels = colour ? 3 : 1;
    // Rounds each row up to a multiple of 64 bytes: a grey width of 1000 gives 1024, and a colour
    // width of 1000 (3000 bytes) gives 3008.
    const int stride = (w * channels + 63) & ~63;
    cv::Mat padded(h, stride, CV_8UC1);
    uint8_t* dstData[4] = {padded.data, nullptr, nullptr, nullptr};
    const int dstStride[4] = {stride, 0, 0, 0};
    const int rows = sws_scale(ctx, frame->data, frame->linesize, 0, h, dstData, dstStride);
    sws_freeContext(ctx);
    if (rows != h) {
        qWarning() << "video frame conversion gave" << rows << "of" << h << "rows";
        return cv::Mat();
    }
    // Wraps the padded buffer without copying, and its step skips the padding columns; padded
    // stays alive until the copy below.
    const cv::Mat converted(h, w, colour ? CV_8UC3 : CV_8UC1, padded.data, size_t(stride));
    cv::Mat out = cv::Mat::zeros(view->imageHeight, view->imageWidth, converted.type());
    // Centres the frame, with odd differences rounding down: a 640x480 frame in a 1280x1024 view
    // lands at (320, 272).
    converted.copyTo(out(cv::Rect((view->imageWidth - w) / 2, (view->imageHeight - h) / 2, w, h)));
    return out;
}
