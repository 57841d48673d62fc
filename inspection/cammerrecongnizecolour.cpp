// CammerRecong: the frames of a colour camera, aligned and positioned on
// their grey conversion. A knocked colour camera moves its picture as a grey
// one does; its regions, judged on grey or hue, would be as far off. Judged
// on hue, the frame's white balance is brought back to the templates'.
#include "cammerrecongnize.h"

#include "cammerwidgetbase.h"
#include "conversions.h"
#include "main.h"

cv::Mat CammerRecong::GreyOf(const cv::Mat& colour)
{
    if (colour.type() == CV_8UC1)
        return colour;
    cv::Mat grey(colour.size(), CV_8UC1);
    const cv::Mat packed = colour.isContinuous() ? colour : colour.clone();
    // The conversion that turns the templates grey, so that frame and
    // template are compared on the same greys.
    RGB24ToGray(grey.data, packed.data, packed.cols, packed.rows);
    return grey;
}

cv::Mat CammerRecong::GreyTemplate(int g, int slot)
{
    if (!gisColor)
        return TemplateImage(g, slot);
    const cv::Mat colour = ColourTemplate(g, slot);
    return colour.empty() ? cv::Mat() : GreyOf(colour);
}

cv::Mat CammerRecong::ColourTemplate(int g, int slot)
{
    uchar* data = gisColor ? view->templateSlot(g, slot) : nullptr;
    if (!data || view->imageWidth <= 0 || view->imageHeight <= 0)
        return cv::Mat();
    return cv::Mat(view->imageHeight, view->imageWidth, CV_8UC(kColourPixelBytes), data);
}

void CammerRecong::JudgedHue(int g)
{
    CammerWidgetBase& v = *view;
    uchar* pixels = v.inspectImage.data();
    const cv::Vec3f gains =
        balance[g].Fit(cv::Mat(v.imageHeight, v.imageWidth, CV_8UC(kColourPixelBytes), pixels));
    RGB24ToHueBalanced(v.convertBuffer.data(), pixels, v.imageWidth, v.imageHeight, gains, ColourBalance::kPrecision);
}

cv::Mat CammerRecong::AlignedFrame()
{
    if (!gisColor)
        return Frame(view->alignedImage);
    if (colourWarped && alignedColour.size() == cv::Size(view->imageWidth, view->imageHeight)
        && alignedColour.type() == CV_8UC(kColourPixelBytes))
        return alignedColour;
    return Frame(view->rawFrame);
}
