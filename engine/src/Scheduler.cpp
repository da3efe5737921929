/*
 * Runs per-frame updates in priority order and then keyed timers, both tied to an opaque target
 * address. Callbacks may schedule and unschedule freely: removal just marks an entry dead, and
 * purge erases the marked ones once no update is in progress. Pausing is kept per target in a
 * separate set, so it covers all of a target's entries at once, including later ones.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace eng {

// One timer, identified by target and key among the entries not dead.
struct Scheduler::Timer {
    void* target = nullptr;
    std::string key;
    Callback callback;
    float interval = 0;
    // Runs after the first one; 0 fires once.
    unsigned repeat = 0;
    float delay = 0;
    // Time since the last run, including the remainder carried over from it.
    float elapsed = 0;
    unsigned runs = 0;
    // While set, the first run waits for `delay` instead of `interval`.
    bool waitingDelay = false;
    bool dead = false;
};

struct Scheduler::Update {
    void* target = nullptr;
    Callback callback;
    int priority = 0;
    bool dead = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Skipping dead entries lets a finished or removed key be armed anew before purge has run.
Scheduler::Timer* Scheduler::findTimer(void* target, const std::string& key) const {
    for (const auto& t : timers_)
        if (!t->dead && t->target == target && t->key == key)
            return t.get();
    return nullptr;
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback || !target) {
        logPrint(LogLevel::Warn, "engine", "schedule \"%s\": no callback or target", key.c_str());
        return;
    }
    // Pauses the whole target, not just this timer; passing false does not lift an existing pause.
    if (paused)
        pauseTarget(target);
    interval = std::max(interval, 0.0f);
    // On a match `repeat` and `delay` are ignored, and the elapsed time and run count go on.
    if (Timer* t = findTimer(target, key)) {
        // Already armed: the timing stands (watchdogs and countdowns re-arm freely).
        t->callback = std::move(callback);
        t->interval = interval;
        return;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->callback = std::move(callback);
    t->interval = interval;
    t->repeat = repeat;
    t->delay = std::max(delay, 0.0f);
    t->waitingDelay = delay > 0;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* t = findTimer(target, key))
        t->dead = true;
    purge();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(Callback callback, void* target, int priority, bool paused) {
    if (paused)
        pauseTarget(target);
    // One update per target: a second call changes neither callback nor priority, so unschedule
    // first to change them. Lower priorities run earlier.
    for (const auto& u : updates_)
        if (!u->dead && u->target == target)
            return;
    auto u = std::make_unique<Update>();
    u->target = target;
    u->callback = std::move(callback);
    u->priority = priority;
    // Appended behind equal priorities; while updating, new entries wait at the
    // end for the next frame and take their place once the frame is over.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const auto& e) { return p < e->priority; });
    if (updating_) {
        pos = updates_.end();
        updatesUnsorted_ = true;
    }
    updates_.insert(pos, std::move(u));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (const auto& u : updates_)
        if (u->target == target)
            u->dead = true;
    purge();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (const auto& t : timers_)
        if (t->target == target)
            t->dead = true;
    for (const auto& u : updates_)
        if (u->target == target)
            u->dead = true;
    // A new object may get the same address and would otherwise start out paused.
    paused_.erase(target);
    purge();
}

void Scheduler::unscheduleAll() {
    for (const auto& t : timers_)
        t->dead = true;
    for (const auto& u : updates_)
        u->dead = true;
    paused_.clear();
    purge();
}

void Scheduler::pauseTarget(void* target) {
    paused_.insert(target);
}
void Scheduler::resumeTarget(void* target) {
    paused_.erase(target);
}
bool Scheduler::isTargetPaused(void* target) const {
    return paused_.count(target) != 0;
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    // Counted rather than flagged, so a nested update call cannot purge entries the outer one is
    // still walking.
    ++updating_;
    // Entries armed during this frame run from the next one.
    size_t updates = updates_.size();
    for (size_t i = 0; i < updates; ++i) {
        // Entries are held by pointer, so `u` stays valid when the callback adds updates and the
        // vector reallocates.
        Update& u = *updates_[i];
        if (!u.dead && !isTargetPaused(u.target))
            u.callback(dt);
    }
    size_t count = timers_.size();
    auto it = timers_.begin();
    for (size_t i = 0; i < count; ++i, ++it) {
        Timer& t = **it;
        if (t.dead || isTargetPaused(t.target))
            continue;
        t.elapsed += dt;
        float step = t.waitingDelay ? t.delay : t.interval;
        if (t.elapsed < step)
            continue;
        float since = t.elapsed;
        // Keep the rhythm: the remainder counts towards the next run; after a
        // long stall the timer runs once, not once per missed interval.
        t.elapsed -= step;
        t.waitingDelay = false;
        if (t.interval <= 0)
            t.elapsed = 0;
        else if (t.elapsed >= t.interval)
            t.elapsed = std::fmod(t.elapsed, t.interval);
        ++t.runs;
        if (t.repeat != kRepeatForever && t.runs > t.repeat)
            t.dead = true;  // before the call, so the callback may arm the key afresh
        // Held here for the call: arming the key again from inside replaces
        // t.callback while this one still runs.
        Callback running;
        running.swap(t.callback);
        running(since);
        // Still empty means the callback did not re-arm its key, so it goes back; otherwise the
        // new one stays.
        if (!t.callback)
            t.callback = std::move(running);
    }
    --updating_;
    purge();
}

// Erasing in mid-update would break the loops' index and iterator, so it waits for the outermost
// update to finish. The stable sort keeps insertion order among equal priorities.
void Scheduler::purge() {
    if (updating_)
        return;
    timers_.remove_if([](const auto& t) { return t->dead; });
    std::erase_if(updates_, [](const auto& u) { return u->dead; });
    if (updatesUnsorted_) {
        std::stable_sort(updates_.begin(), updates_.end(),
                         [](const auto& a, const auto& b) { return a->priority < b->priority; });
        updatesUnsorted_ = false;
    }
}

}  // namespace eng
