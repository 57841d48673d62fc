#pragma once
// A deterministic evaluation set for the inspection engine: scenes, good
// templates and frames with ground truth.
//
// Scenes: "photo:PATH", a photograph scaled to the frame (grey or colour),
// "steel", polished mould steel that clips at white in broad faces, with
// machined grooves and bolts; the camera stand-in's synthetic mould ("mould"), a texture of this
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
//   more OK frames under a gamma, vignetting, a light that moves, flicker with
//   a small shift, colour temperature, hot pixels, glints, motion blur and a
//   change of scale;
//   NG frames with one foreign object (a soft-edged blob) of 8, 16, 32 or
//   64 px, at low (20 grey levels) or high (90) contrast, darker or brighter
//   than the scene under it, inside one of the inspection regions; and
//   objects of the other kinds (ObjectKind).
// Everything follows from the scene's seed: the same call gives the same
// pixels.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace evalset {

enum class Perturbation {
    None, Shift, Rotation, Brightness, Noise, Blur, Jpeg, Offset, Gradient,
    Gamma,              // the camera's gamma: grey g becomes 255 (g / 255)^strength
    Vignette,           // the light falls off to `strength` at the corners
    MovingLight,        // a broad lamp spot adds up to `strength` of gain somewhere
    Flicker,            // a shift of `strength` px in some direction and a gain of 0.95..1.05
    ColourTemperature,  // red x strength, blue x (2 - strength)
    HotPixels,          // this share of the pixels reads white
    Glints,             // this many small specular glints that clip
    MotionBlur,         // a blur along a line of this many px at some angle
    Scale,              // the picture scaled by this many percent about its centre
    // Shop-floor changes (ShopFloorPlans, CameraPlans, CompoundPlans):
    Mist,               // mould-release spray: contrast cut by this share (0.08-0.2) towards a light grey,
                        // the blacks lifted by 14-46 levels, both varying slowly across the frame
    Drift,              // gain, gamma (each 1 +- 0.1 x strength), an offset (+-6 x strength) and a gentle
                        // gradient, all at once
    Turn,               // a camera knocked on its mount: turned by this many degrees (either way) about
                        // a point anywhere in the frame, and shifted 0-8 px in any direction
    Vibration,          // motion blur along a line of this many px, with a shift of up to as many px
    Compound,           // the changes of the plan's mix, all at once
    // Light with a shape (LightPlans):
    Banding,            // rolling-shutter flicker: 2-6 horizontal bands a frame, the gain 1 +- strength
    SoftShadow,         // an arm or a person between lamp and mould: 10-30 % of the frame darker by
                        // `strength`, its edge soft over 40-80 px
    WhiteBalance,       // the colour camera's white balance: red and blue gains each within 1 +- strength
                        // (a grey camera sees their weighted mean)
    LightField,         // a smooth random gain of 0.88-1.12 whose features are `strength` x the frame's
                        // width across
    Sag,                // a mount that sags: a perspective change, each corner of the picture moved by up
                        // to `strength` px in a direction of its own
};

// The foreign objects of NG frames.
enum class ObjectKind {
    Blob,         // a soft-edged blob of `objectSize` px, 20 or 90 levels off
    Bar,          // a thin bar `objectSize` px wide and 40-150 px long at any angle
    Faint,        // a blob 10-15 levels off
    Texture,      // a blob of the ground's mean grey but a texture of its own
    HalfInside,   // a blob with half of it outside the region
    OnClipped,    // a dark bar (4, 6 px) or disc (12, 17 px), 52 levels darker, on ground that clips at white
    OnDimmed,     // the same object at the same place, the frame dimmed to 0.8: nothing clips
    LeftPart,     // a part left behind as a person sees it: an irregular outline `objectSize` px across
                  // with its own shading, a highlight and a soft shadow on the ground; 30 levels off the
                  // ground (60 where high contrast)
    CoreNotRetracted,  // a core or slider not retracted: a block of `objectSize` px of the scene displaced
                       // by 3-8 px, where the region has the most structure
    MissingFeature,    // a feature of `objectSize` px gone: the patch where the region has the most
                       // structure replaced by its smoothed surroundings
    FlashFilm,         // a thin flat sheet of flash `objectSize` px across (40-90): a step of 6-12 levels
                       // over the ground, which shows through it; under a soft shadow its edge lies
                       // beside the shadow's
    HueOnly,           // a part `objectSize` px across that differs from its ground in hue alone (colour
                       // frames; a grey camera cannot see it): where the region is darkest, the ground's
                       // texture, grey and colour strength (at least 12 levels) kept, its hue turned by
                       // 90-180 degrees
};

// One change of a frame, at its strength (see Perturbation).
struct Change {
    Perturbation perturbation = Perturbation::None;
    double strength = 0;
};

const char* PerturbationName(Perturbation p);
const char* ObjectKindName(ObjectKind k);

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
    ObjectKind kind = ObjectKind::Blob;
    bool highContrast = false;
    bool bright = false;
    int region = -1;              // the region the object lies in
    unsigned seed = 0;
    std::vector<Change> mix;      // Compound: the changes applied together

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
// every perturbation at each strength, `okRepeats` each (four times as many
// of vignetting, blur, motion blur and flicker), and NG frames of
// every size, contrast and polarity, `ngRepeats` each.
std::vector<FramePlan> Plans(int regionCount, int okRepeats, int ngRepeats);

// OK frames under mist (each strength of 0.08-0.2) and drift (0.5 and 1),
// `repeats` each; seeds from 500000.
std::vector<FramePlan> ShopFloorPlans(int repeats);

// OK frames of a camera that moved: turns of 0.1-1 degree about points
// anywhere with shifts of 0-8 px, vibration blur of 2-4 px with a shift, and
// a sagging mount (perspective, corners moved 2-5 px); `repeats` each;
// seeds from 200000.
std::vector<FramePlan> CameraPlans(int repeats);

// `count` frames, each with a random mix of two to four different changes
// at shop-floor strengths: light (gain 0.88-1.12, a gradient, a lamp spot or
// vignetting), tone (gamma 0.85-1.15), mist, drift, blur (sigma 0.6-1.5),
// noise (sigma 2.5-5), turn (0.1-0.6 degrees with a shift), shift (1-8 px),
// scale (0.2-1 %), compression (JPEG 60-90). With `regionCount` > 0 each
// frame holds an object of a kind by turns (blob, left part, core not
// retracted, missing feature) in a random region. Seeds from `firstSeed`.
std::vector<FramePlan> CompoundPlans(int count, unsigned firstSeed, int regionCount = 0);

// NG frames of the object kinds a person sees (left part, core not
// retracted, missing feature) at each size, and every object kind under each
// kind of change one at a time and in mixes; `repeats` each; seeds from
// 400000.
std::vector<FramePlan> ObjectPlans(int regionCount, int repeats);

// Light with a shape: OK frames of rolling-shutter banding (3-8 %) and soft
// shadows (10-30 % darker), `repeats` x 4 each strength, white balance
// (gains within 4 and 8 %) and smooth light fields at the frame's, a
// third of it and a region's scale, `repeats` x 2 each; and NG frames:
// every object kind a person sees under each of these, flash films beside
// a soft shadow's edge and without one, and parts of a hue alone on dark
// ground, also under white balance; `repeats` each. Seeds from 700000.
std::vector<FramePlan> LightPlans(int regionCount, int repeats);

// The kind of clean-frame change a perturbation counts as: "clean",
// "light", "tone", "mist", "drift", "noise", "blur", "camera movement",
// "compression", "compound", "banding", "soft shadow", "white balance" or
// "light field".
const char* ChangeKind(Perturbation p);

// The frame of a plan. Without `object`, the NG plan's frame as it would be
// had the object not been there: the same change, drawn from the same
// random numbers, so that what the change alone does where the object lies
// can be told from what the object does. `object` still gives its box.
Frame Render(const Scene& scene, const std::vector<cv::Rect>& regions, const FramePlan& plan, bool object = true);

} // namespace evalset
