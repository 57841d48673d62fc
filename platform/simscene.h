#pragma once
// What a simulated camera looks at.
//
// Sources (the text of a "source=" option):
//   "mould"          a textured steel plate with cavities and ejector pins; while
//                    the defect schedule is active a moulded part is left behind
//                    in one cavity (the default)
//   "pattern"        a test pattern that changes with every frame: in colour the
//                    bytes of pixel (x, y) of frame n are (x & 255, y & 255,
//                    n & 255) in memory order (blue, green, red); in grey the
//                    value is (x + y + n) & 255
//   "solid:A:B:C"    every pixel holds the bytes A, B, C (grey frames: A)
//   "dir:PATH" or a path to a folder
//                    the pictures of the folder (png, jpg, bmp, pgm, ppm), in
//                    name order, each shown for `hold` seconds and fitted to the
//                    frame size
#include "simoptions.h"

#include <map>
#include <memory>
#include <mutex>
#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

namespace sim {

class ImageSource {
public:
    // False (and a message on standard error) for a source that cannot be
    // used; the source then falls back to "mould".
    bool configure(const std::string& sourceText, int width, int height, double holdSeconds = 1.0);
    // Frames with a part left behind while this schedule is active.
    void setDefectSchedule(const Schedule& s) { defects = s; }
    // 1: always show the defect, 0: never, -1: follow the schedule.
    void forceDefect(int mode) { forced = mode; }
    // Sensor noise: every frame gets zero-mean Gaussian noise of this
    // standard deviation in grey levels (per channel, its own for each
    // frame number and row), as a real sensor adds. 0 (the default): exact
    // frames.
    void setNoise(double sigma) { noise = sigma > 0 ? sigma : 0; }

    // Fills out (width * height * channels bytes; channels 1 = grey, 3 = blue,
    // green, red) with frame number n taken t seconds after configuration,
    // at time scheduled on the defect schedule.
    void render(long n, double t, double scheduled, int channels, unsigned char* out);
    void render(long n, double t, int channels, unsigned char* out) { render(n, t, t, channels, out); }

    // The frame as the source keeps it ready, where no frame is drawn anew
    // (the mould or a folder's pictures, without sensor noise): width *
    // height * channels bytes in the order render() gives, the same address
    // for as long as the picture stays the same; null for a source drawn per
    // frame. Valid until the source is configured again.
    const unsigned char* prepared(double t, double scheduled, int channels);
    // A prepared colour frame with red and blue changed places, made once.
    const unsigned char* redFirst(const unsigned char* prepared);

    int width() const { return w; }
    int height() const { return h; }

private:
    enum Kind { Mould, Pattern, Solid, Folder };
    const cv::Mat& mouldScene(bool defect, int channels);
    const cv::Mat& folderImage(size_t i, int channels);
    void renderExact(long n, double t, double scheduled, int channels, unsigned char* out);
    const cv::Mat* preparedPicture(double t, double scheduled, int channels);
    void addNoise(long n, int channels, unsigned char* out);

    Kind kind = Mould;
    int w = 0, h = 0;
    unsigned char solid[3] = {};
    double hold = 1.0;
    Schedule defects;
    int forced = -1;
    double noise = 0;
    std::vector<std::string> files;
    std::mutex cacheLock;
    cv::Mat scenes[2][2];             // [defect][channels == 3]
    std::vector<cv::Mat> pictures[2]; // [channels == 3]
    std::map<const unsigned char*, cv::Mat> swapped; // red first, by the prepared frame
    std::vector<signed char> grain; // the noise field the frames' noise is taken from
    double grainSigma = 0;
};

} // namespace sim
