/*
 * Plans and steps a light round a ring so that it stops on the winning position. planLight turns
 * the seconds left into a branch, start and target; LightRun::start takes that plan, and each step
 * call then yields one position with its interval until the target is reached. Step numbers choose
 * the speed, positions the place, and the two advance together.
 */
#include "Betting/RunningLight.h"

#include <cstddef>

namespace betting {

// The less time is left, the more laps are dropped: 1 at 17 seconds, 5 at 10.
int lapsSkipped(int secondsLeft) {
    switch (secondsLeft) {
        case 10:
            return 5;
        case 11:
        case 12:
            return 4;
        case 13:
            return 3;
        case 14:
        case 15:
            return 2;
        case 16:
        case 17:
            return 1;
        default:
            return 0;
    }
}

LightPlan planLight(const RingSpec& ring, int secondsLeft, int winPosition) {
    LightPlan plan;
    if (!ring.contains(winPosition)) {
        return plan;
    }
    plan.winPosition = winPosition;
    const int t = secondsLeft;
    if (t >= 5 && t <= 7) {
        plan.branch = LightBranch::ShowNow;
        return plan;
    }
    if (t >= 0 && t <= 4) {
        plan.branch = LightBranch::WinnerOnly;
        return plan;
    }
    plan.branch = LightBranch::Run;
    const int lapSteps = ring.positions * ring.laps;
    if (t >= 18 && t <= 20) {
        // From position 0: the full laps, then positions 0 to w.
        plan.startPosition = 0;
        plan.startStep = 2 * (20 - t);
        // A later start shifts startStep and target alike: at 20 seconds steps run from 0 to w +
        // lapSteps, at 18 from 4 to w + lapSteps + 4, so the distance is unchanged.
        plan.target = winPosition + lapSteps + 40 - 2 * t;
        plan.startSound = true;
    } else if (t >= 10 && t <= 17) {
        // From position 7 at full speed; (7 + target - 5) mod ring is w.
        plan.startPosition = 7 % ring.positions;
        plan.startStep = 5;
        plan.target = winPosition + lapSteps - 2 - ring.positions * lapsSkipped(t);
    } else {
        // Positions 0 to w once.
        plan.startPosition = 0;
        plan.startStep = 5;
        plan.target = winPosition + 5;
    }
    return plan;
}

float stepInterval(int step, int target) {
    const int size = static_cast<int>(kLightSpeedTable.size());
    if (step < 0 || step > target) {
        return -1;
    }
    // The table is read forward at the start and backward toward the target, with the cruise
    // interval between. On a short run, where both ends overlap, the start wins.
    if (step < size) {
        return kLightSpeedTable[static_cast<size_t>(step)];
    }
    const int toEnd = target - step;
    if (toEnd < size) {
        return kLightSpeedTable[static_cast<size_t>(toEnd)];
    }
    return kLightCruise;
}

void LightRun::start(const LightPlan& plan) {
    // Dropped laps can push the target below the start step on a ring with few laps; such a plan
    // does not run.
    running_ = plan.branch == LightBranch::Run && plan.target >= plan.startStep &&
               ring_.contains(plan.startPosition);
    position_ = plan.startPosition;
    step_ = plan.startStep;
    target_ = plan.target;
    lastLit_ = -1;
}

LightStep LightRun::step() {
    LightStep s;
    if (!running_) {
        return s;
    }
    // Reports the current position before advancing, so the start position is lit too and a run
    // makes target - startStep + 1 steps.
    s.lit = position_;
    lastLit_ = position_;
    s.last = step_ >= target_;
    s.interval = s.last ? -1 : stepInterval(step_, target_);
    position_ = (position_ + 1) % ring_.positions;
    ++step_;
    if (s.last) {
        running_ = false;
    }
    return s;
}

}  // namespace betting
