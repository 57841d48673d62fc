/*
 * Caches recently used softened models, keyed by a kernel's exact contents and the widened flag,
 * in a short front-first list guarded by a mutex. For looks up an entry, builds outside the lock
 * on a miss, and keeps the result at the front, dropping the oldest beyond kKept.
 */
#include "softenedmodels.h"

#include "graymatch.h"

#include <algorithm>
#include <cstring>

namespace {

bool SameKernel(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    // Compared row by row so that matrices with padded rows still match on content; any differing
    // bit, even in a float, makes a different key.
    const size_t row = size_t(a.cols) * a.elemSize();
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), row) != 0)
            return false;
    return true;
}

} // namespace

SoftenedModels::~SoftenedModels() = default;

SoftenedModels& SoftenedModels::operator=(const SoftenedModels& other)
{
    // The target drops its own entries and takes none of other's.
    if (this != &other)
        Clear();
    return *this;
}

void SoftenedModels::Clear()
{
    const std::lock_guard<std::mutex> hold(lock);
    kept.clear();
}

// Found, it is moved to the front.
SoftenedModels::Model SoftenedModels::Find(const cv::Mat& kernel, bool widened) const
{
    const auto at = std::find_if(kept.begin(), kept.end(), [&kernel, widened](const Kept& k) {
        return k.widened == widened && SameKernel(k.kernel, kernel);
    });
    if (at == kept.end())
        return nullptr;
    // Callers hold lock; the rotation keeps the other entries' order, so the back entry stays the
    // least recently used.
    std::rotate(kept.begin(), at, at + 1);
    return kept.front().model;
}

SoftenedModels::Model SoftenedModels::For(const cv::Mat& kernel, bool widened, const std::function<Model()>& build) const
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (Model m = Find(kernel, widened))
            return m;
    }
    // Built outside the lock, so a slow build does not stall other threads' lookups.
    Model made = build();
    const std::lock_guard<std::mutex> hold(lock);
    // Another thread may have kept a model meanwhile; that one is returned and this build
    // discarded, so callers share one model.
    if (Model m = Find(kernel, widened))
        return m;
    kept.insert(kept.begin(), {kernel.clone(), widened, made});
    // With kKept 2 and [A,B] kept, keeping C gives [C,A,B], trimmed to [C,A].
    if (kept.size() > kKept)
        kept.resize(kKept);
    return made;
}
