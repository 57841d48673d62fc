/*
 * A thread-local pointer decides between keeping and running; each Collect scope restores the
 * pointer it replaced, so scopes nest.
 */
#include "engineeffects.h"

namespace {
thread_local EngineEffects* collecting = nullptr;
}

EngineEffects::Collect::Collect(EngineEffects& into) : previous(collecting)
{
    collecting = &into;
}

EngineEffects::Collect::~Collect()
{
    collecting = previous;
}

void EngineEffects::run(std::function<void()> effect)
{
    if (collecting)
        collecting->effects.push_back(std::move(effect));
    else
        effect();
}

void EngineEffects::replay()
{
    std::vector<std::function<void()>> now;
    // Swapping first keeps effects added during the replay out of this loop.
    now.swap(effects);
    for (auto& effect : now)
        effect();
}
