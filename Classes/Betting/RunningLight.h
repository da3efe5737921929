#pragma once
// The running light of every betting ring, without an engine: from the
// seconds left in the result phase and the winning position it chooses what
// a scene shows (the result at once, the lit winner only, or a run), where a
// run starts, how many steps it makes and how long each step waits. The
// scenes' views only light the lamp that a step names.
//
//   LightRun run(ring);
//   LightPlan plan = planLight(ring, secondsLeft, winPosition);
//   if (plan.branch == LightBranch::Run) run.start(plan);
//   LightStep s = run.step();   // lamp s.lit; next step after s.interval
#include <array>

namespace betting {

// Seconds between the first five steps, and before the last five.
inline constexpr std::array<float, 5> kLightSpeedTable = {0.5f, 0.8f, 0.6f, 0.4f, 0.2f};
// Seconds between the steps in between.
inline constexpr float kLightCruise = 0.05f;

struct RingSpec {
    int positions = 24;
    int laps = 6;  // full laps of a run that starts with the most time left
    bool contains(int position) const { return position >= 0 && position < positions; }
};

enum class LightBranch {
    None,        // the winning position is not on the ring: nothing is lit or shown
    ShowNow,     // 5 to 7 s left: the winner lit at once and the result show
    WinnerOnly,  // 0 to 4 s left: the winner lit, no show
    Run,         // any other time: the light runs and stops on the winner
};

struct LightPlan {
    LightBranch branch = LightBranch::None;
    int winPosition = -1;
    int startPosition = 0;    // the position the first step lights
    int startStep = 0;        // the number of the first step
    int target = 0;           // the number of the last step
    bool startSound = false;  // a run from the start of the phase plays its start sound
    int steps() const { return branch == LightBranch::Run ? target - startStep + 1 : 0; }
};

// The laps left out of a run joined at 10 to 17 s left (5 at 10 s down to 1
// at 16 and 17 s); 0 at other times.
int lapsSkipped(int secondsLeft);

LightPlan planLight(const RingSpec& ring, int secondsLeft, int winPosition);

// Seconds from step `step` to the next of a run whose last step is `target`;
// below 0 when no step follows. Never reads outside the speed table.
float stepInterval(int step, int target);

struct LightStep {
    int lit = -1;         // the position this step lights
    float interval = -1;  // seconds until the next step; below 0 after the last
    bool last = false;    // the light stops on `lit`
};

class LightRun {
public:
    explicit LightRun(RingSpec ring) : ring_(ring) {}

    // Starts a planned run; any other plan leaves the light stopped.
    void start(const LightPlan& plan);
    bool running() const { return running_; }
    // One step of a running light; a stopped light makes none (lit -1).
    LightStep step();
    // Stops the light where it is (the scene also cancels its step timer).
    void cancel() { running_ = false; }

    int nextPosition() const { return position_; }
    int nextStep() const { return step_; }
    int target() const { return target_; }
    // The position lit last, or -1.
    int lastLit() const { return lastLit_; }

private:
    RingSpec ring_;
    int position_ = 0;
    int step_ = 0;
    int target_ = 0;
    int lastLit_ = -1;
    bool running_ = false;
};

}  // namespace betting
