#pragma once
// What a judgement does outside its view (operation records, region results
// for the monitoring client, temperature points), when the judgement runs on
// a worker thread: kept there, in the order the engine made them, and run on
// the GUI thread afterwards, exactly as an inline judgement would have run
// them. On a thread that does not collect, effects run at once.
#include <functional>
#include <vector>

class EngineEffects {
public:
    // While it lives, this thread's effects go into `into` instead of running.
    class Collect {
    public:
        explicit Collect(EngineEffects& into);
        ~Collect();
        Collect(const Collect&) = delete;
        Collect& operator=(const Collect&) = delete;

    private:
        EngineEffects* previous;
    };

    // Runs `effect` now, or keeps it when this thread collects.
    static void run(std::function<void()> effect);

    // Runs the kept effects in order and forgets them.
    void replay();
    bool empty() const { return effects.empty(); }
    void clear() { effects.clear(); }

private:
    std::vector<std::function<void()>> effects;
};
