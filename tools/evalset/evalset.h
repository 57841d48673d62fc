#pragma once
// A deterministic evaluation set for the inspection engine: scenes, good
// templates and frames with ground truth.
//
// Scenes: the camera stand-in's synthetic mould ("mould"), a texture of this
// generator's own ("castings": blotches, machining marks and grain), and a
// machined insert under a side lamp ("insert": the full grey range, polished
// faces with highlights near white, pockets in deep shadow, knurling and
// engraved lettering of fine high contrast, specular glints, and light that
// falls off across the frame), each in grey and in colour. Templates: the clean scene as three resamplings (each
// with its own sensor noise). Frames, each a fresh resampling:
//   OK frames with one perturbation at graded strength: camera shift (px),
//   rotation about the frame centre (degrees), brightness (gain), sensor
//   noise (sigma), blur (Gaussian sigma), JPEG (quality), grey offset
//   (levels added), lighting gradient (the gain rises by this much across
//   the frame, from 1 - s/2 to 1 + s/2);
//   NG frames with one foreign object (a soft-edged blob) of 8, 16, 32 or
//   64 px, at low (20 grey levels) or high (90) contrast, darker or brighter
//   than the scene under it, inside one of the inspection regions.
// Everything follows from the scene's seed: the same call gives the same
// pixels.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace evalset {

enum class Perturbation { None, Shift, Rotation, Brightness, Noise, Blur, Jpeg, Offset, Gradient };

const char* PerturbationName(Perturbation p);

struct Scene {
    std::string name;             // "mould", "castings" or "insert"
    bool colour = false;
    cv::Mat clean;                // CV_8UC1, or CV_8UC3 (blue, green, red)
    std::vector<cv::Mat> templates;
};

struct FramePlan {
    Perturbation perturbation = Perturbation::None;
    double strength = 0;          // px, degrees, gain, sigma, sigma, quality, levels or gain rise
    int objectSize = 0;           // 0: an OK frame
    bool highContrast = false;
    bool bright = false;
    int region = -1;              // the region the object lies in
    unsigned seed = 0;

    bool ng() const { return objectSize > 0; }
    std::string Describe() const;
};

struct Frame {
    FramePlan plan;
    cv::Mat image;
    cv::Rect object;              // the object's bounding box (NG frames)
    // Where a template point lands in this frame: a 2x3 affine transform
    // (identity unless shifted or turned).
    cv::Mat templateToFrame;
};

// Scene `name` ("mould", "castings" or "insert") of the given size, with 3
// templates.
Scene MakeScene(const std::string& name, cv::Size size, bool colour);

// Every frame of the set for regions `regions` (image pixels): OK frames of
// every perturbation at each strength, `okRepeats` each, and NG frames of
// every size, contrast and polarity, `ngRepeats` each.
std::vector<FramePlan> Plans(int regionCount, int okRepeats, int ngRepeats);

// The frame of a plan.
Frame Render(const Scene& scene, const std::vector<cv::Rect>& regions, const FramePlan& plan);

} // namespace evalset
