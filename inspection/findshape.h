#pragma once
// The positioning model of a detection stage: finds where a grey pattern of the
// template lies in a live frame, and by how much it is turned, so that the
// engine can move the frame back onto the template.
//
// How it works
// - The model is a w x h part of a template with a mask; its reference point
//   is its centre (w / 2, h / 2), integer divisions.
// - An image pyramid (halving with cv::pyrDown) is built of the model until
//   its smaller side would fall below 32 pixels (at most 5 reductions). On the
//   top level every translation is tried with zero-mean normalised
//   correlation (cv::matchTemplate, TM_CCOEFF_NORMED), for every angle of the
//   range in steps that move the model's far corner by about two pixels there.
// - The best few candidates are refined down the pyramid: on the top level the
//   position within +-2 pixels, on each finer level within +-1 pixel, and the
//   angle by one fine step (one pixel at the far corner) either way, scored on
//   up to 2048 sample points of the model (in each cell of a grid the pixel
//   with the strongest gradient), so that edges drive the fit.
// - A turned result is checked against the whole pattern: on a round pattern
//   the strongest edges lie along the rim and look alike under any turn, so
//   the sample points may score a turned and an unturned pose nearly alike.
//   The unturned pose at the same place, and every other candidate that the
//   samples score within 0.05 of it, are scored on the whole pattern (every
//   model pixel of a grid of up to 16384); the best whole score wins, and of
//   poses within 0.005 of it the least turned one. A turn is reported only
//   when the whole pattern shows it.
// - Given where the pattern lies unmoved, the place of the least move among
//   places that score alike on the top level is a candidate too, and of the
//   candidates that score alike once refined the least moved one is taken:
//   on a periodic pattern the best score a period away is chance.
// - Results are whole pixels and angles to about one pixel at the far corner.
//   Everything is deterministic: no random sampling, ties go to the first
//   candidate in scan order.
//
// Score: 100 x max(0, r), r the zero-mean normalised correlation between the
// model's sample points and the live pixels under them at the found place
// (1 = same pattern up to brightness and contrast). Unrelated texture scores
// low, a flat live area scores 0. A score of 5 is therefore a very weak match;
// the scale is strict on purpose. The pattern may reach past the search
// image's edges: then only the sample points inside count, and at least half
// of them must be inside.
#include <opencv2/core.hpp>

#include <vector>

class QDataStream;

class FindShape {
public:
    FindShape() = default;

    // Builds the model.
    //  model       8-bit single-channel pattern (any other type is refused).
    //  angleRange  degrees searched either way, 0 = no rotation search; values
    //              above 180 count as 180.
    //  refX, refY  frame coordinates of the model's reference point (its
    //              centre); Find reports positions relative to them.
    //  maskValue   the mask value that marks model pixels (the engine passes
    //              255); 0 or out of range means every non-zero mask pixel.
    //  mask        8-bit, the model's size; empty = the whole model.
    //  minScore    least score (0..100) for Find to report a match.
    //  scale, flags, polarity and reserved are accepted for the callers and
    //  have no effect: the model is searched at scale 1, either polarity is not
    //  sought.
    // Returns false, leaving no valid model, for a refused image or mask, a
    // model with fewer than 16 model pixels, or a textureless model (grey
    // standard deviation under the mask below 3 levels): such a pattern would
    // "match" anywhere.
    bool CreateShape(const cv::Mat& model, double scale, int flags, int angleRange, int refX, int refY,
                     bool polarity, int maskValue, cv::Mat mask, int minScore, int reserved);

    bool IsValid() const { return valid; }
    void Clear();

    // Looks for the model in search (8-bit single channel).
    //  x, y   refX - fx and refY - fy, where (fx, fy) is the reference point's
    //         place in the search image's own coordinates.
    //  score  the score 0..100 (see above).
    //  angle  degrees, counter-clockwise positive as cv::getRotationMatrix2D
    //         counts, that turn the found pattern about its reference point back
    //         onto the model: -t when the live pattern is turned by +t.
    // Returns true when the best score reaches minScore. The outputs are written
    // whenever a candidate was scored (also when false is returned); an empty
    // search image, one smaller than the model, an invalid model or a non-8-bit
    // image return false and leave them untouched. Null output pointers are
    // allowed. The int argument is accepted and unused.
    bool Find(cv::Mat& search, int reserved, int* x, int* y, double* score, double* angle) const;
    // As Find, knowing where the pattern lies when nothing moved: home, in
    // Find's x and y. On a periodic pattern (grooves, a grid) places a
    // period apart score alike; of those, the one nearest home is taken, as
    // of poses alike the least turned one.
    bool Find(cv::Mat& search, int reserved, int* x, int* y, double* score, double* angle, cv::Point home) const;

    // The score (0..100) of the model placed as Find would report it: x, y
    // and angle in Find's convention. -1 when the model cannot be scored
    // there (no valid model, a non-8-bit image, or less than half of the
    // model inside the image).
    double ScoreAt(const cv::Mat& search, int x, int y, double angle) const;
    // As ScoreAt, on the whole pattern (every model pixel of a grid of up to
    // 16384) rather than on the sample points at its strongest edges.
    double WholeScoreAt(const cv::Mat& search, int x, int y, double angle) const;

    // The trained model, written as Read takes it back (modelstream.h).
    // Read replaces the model only when the whole of it was read; otherwise
    // it leaves an empty model and returns false.
    void Write(QDataStream& s) const;
    bool Read(QDataStream& s);
    int MinScore() const { return minScore; }
    int AngleRange() const { return angleRange; }
    int Levels() const { return int(levels.size()); }

private:
    struct Level {
        cv::Mat model;                      // reduced model
        cv::Mat mask;                       // 255 where the reduced pixel is wholly model
        cv::Point2f ref;                    // reference point at this level
        std::vector<cv::Point2f> offsets;   // sample points relative to ref
        std::vector<float> values;          // model grey values there
        float radius = 1.f;                 // farthest sample from ref
        double sum = 0, sumSquares = 0;     // of values
    };
    struct Turned {                         // the top level turned by one coarse angle
        double angle = 0;
        cv::Mat templ;
        cv::Mat mask;                       // empty when the whole template is model
        cv::Point2f ref;                    // reference point within templ
    };
    struct Candidate {
        cv::Point top;                      // reference point minus level ref, whole pixels
        double angle = 0;
        double score = -1;
        size_t level = 0;                   // pyramid level of top
    };

    void BuildLevel(Level& level) const;
    static void Summarise(Level& level);
    void BuildTurned();
    double Score(const Level& level, const cv::Mat& image, cv::Point top, double angle) const;
    double PlacedScore(const Level& level, const cv::Mat& search, int x, int y, double angle) const;
    Candidate Refine(const std::vector<cv::Mat>& pyramid, Candidate c, size_t to, bool own, bool turn = true) const;
    bool Search(cv::Mat& search, int* x, int* y, double* score, double* angle, const cv::Point* home) const;
    void BuildWhole();

    bool valid = false;
    int angleRange = 0;
    int refX = 0, refY = 0;
    int minScore = 0;
    cv::Size size;
    std::vector<Level> levels;              // [0] full size
    Level whole;                            // full size, samples on a grid over the whole pattern
    std::vector<Turned> turned;             // coarse angles in increasing order
};
