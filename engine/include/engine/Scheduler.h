#pragma once
// Timers driven by the frame loop (Director::mainLoop calls update(dt)).
// Nodes wrap these calls (Node::schedule, scheduleOnce, scheduleUpdate, ...);
// use the Scheduler directly only for targets that are not nodes.
//
//   sched.schedule([](float dt) { tick(); }, this, 1.0f, "countdown");
//
// One timer per (target, key). Re-arming rule: scheduling a key that is
// already armed keeps its timing (a one-shot keeps its remaining time, a
// repeating timer keeps its rhythm; only the interval and the callback are
// updated). A timer unscheduled first starts afresh. Interval 0 = every frame.
// A callback may unschedule itself, or anything else, safely. Main thread only.
#include <climits>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace eng {

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = UINT_MAX;
    using Callback = std::function<void(float dt)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // `repeat` extra runs after the first (kRepeatForever: no end); the first
    // run comes `delay` seconds after arming when delay > 0, else after one
    // interval. `paused` pauses the target (its other timers too).
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, void* target, float interval, const std::string& key,
                  bool paused = false) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0, paused, key);
    }
    // Runs once, `delay` seconds from now.
    void scheduleOnce(Callback callback, void* target, float delay, const std::string& key,
                      bool paused = false) {
        schedule(std::move(callback), target, 0, 0, delay, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // Called every frame with the frame's dt, lower priority first.
    void scheduleUpdate(Callback callback, void* target, int priority = 0, bool paused = false);
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Multiplies every dt (1 = real time).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // One frame: update callbacks, then timers in the order they were armed.
    void update(float dt);

private:
    struct Timer;
    struct Update;
    Timer* findTimer(void* target, const std::string& key) const;
    void purge();

    std::list<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Update>> updates_;
    std::unordered_set<void*> paused_;
    float timeScale_ = 1;
    int updating_ = 0;
    bool updatesUnsorted_ = false;  // entries appended while updating
};

}  // namespace eng
