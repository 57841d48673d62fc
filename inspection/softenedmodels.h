#pragma once
// The softened models a defect model has judged blurred frames against,
// kept from one frame to the next: a camera out of focus, or one that shakes
// the same way on every cycle, softens its frames alike, and building such
// a model (the envelope blurred, its edges and sites found again) costs far
// more than judging with it. A model is built from the trained model and
// its kernel alone (over the region, or over the region and its ring:
// `widened`), so one kept is the one that would be built anew.
//
// At most kKept models are kept, the most recently used; each holds about
// as much as the trained model. The caller's model may be judged from
// several threads at once: looking up and keeping are locked, building is
// not (two threads may build the same model; one of them is kept).
#include <opencv2/core.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class GrayMatch;

class SoftenedModels {
public:
    static constexpr size_t kKept = 2;
    using Model = std::shared_ptr<const GrayMatch>;

    SoftenedModels() = default;
    // A copy or an assigned model is another model: it starts with none kept.
    SoftenedModels(const SoftenedModels&) noexcept {}
    SoftenedModels& operator=(const SoftenedModels&);
    ~SoftenedModels();

    // The model kept for `kernel` and `widened`, or the one `build` makes, then kept.
    Model For(const cv::Mat& kernel, bool widened, const std::function<Model()>& build) const;
    void Clear();

private:
    struct Kept {
        cv::Mat kernel;
        bool widened;
        Model model;
    };
    Model Find(const cv::Mat& kernel, bool widened) const;

    mutable std::mutex lock;
    mutable std::vector<Kept> kept;   // the most recently used first
};
