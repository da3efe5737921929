/*
 * Changes nodes over time through actions that ActionManager::update steps once a frame. An
 * interval's step turns elapsed seconds into a fraction t from 0 to 1, and update(t) applies it to
 * target_; composites pass their own fractions on to their children. startWithTarget must come
 * before update, since it records the node's starting values. A null target_ means stopped, and
 * because a callback can stop the very action that is running, code tests target_ again after
 * calling a child. Actions removed during an update only leave empty slots, which purge clears
 * once no update is running.
 */
#include "engine/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"

namespace eng {

namespace {

// new T, set up, handed to the pool: the body of every factory here.
template <class T, class Setup>
T* make(Setup&& setup) {
    // What setup's init returns is not looked at, so a factory gives back an object even when init
    // reports false.
    T* action = new T();
    setup(*action);
    action->autorelease();
    return action;
}

// Lets a caller pass null for a step it wants left out: {a, null, b} becomes {a, b}.
std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : actions)
        if (a)
            out.push_back(a);
    return out;
}

// Children hold running state such as elapsed time and start values, so a copy needs children of
// its own.
template <class T>
std::vector<FiniteTimeAction*> cloned(const std::vector<RefPtr<T>>& actions) {
    std::vector<FiniteTimeAction*> out;
    for (const auto& a : actions)
        out.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return out;
}

}  // namespace

// ---- bases

void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {
    target_ = nullptr;
}

// Clearing done_ lets the same instant fire again, as it must inside a Repeat.
void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// The time passed does not matter: the first step does the whole work and later ones do nothing
// until the next start.
void ActionInstant::step(float) {
    if (done_)
        return;
    done_ = true;
    update(1);
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

// The first step after a start does not count its dt, so the action begins at t = 0 whatever that
// frame lasted. With a duration of 1 and steps of 0.25, t runs 0, 0.25, 0.5, 0.75, 1.
void ActionInterval::step(float dt) {
    if (firstTick_)
        firstTick_ = false;
    else
        elapsed_ += dt;
    // A duration of 0 goes straight to 1, which avoids the division. Only t is capped; elapsed_
    // may pass the duration, and RepeatForever uses that surplus.
    update(duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f);
}

// ---- Sequence

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return make<Sequence>([&](Sequence& s) { s.init(actions); });
}

// The children run one after another, so the length is their sum.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (FiniteTimeAction* a : withoutNulls(actions)) {
        actions_.emplace_back(a);
        total += a->getDuration();
    }
    setDuration(total);
    return true;
}

// No child is started here. Each starts when its turn comes, so a MoveBy reads the position its
// predecessor left behind.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStart_ = 0;
    currentStarted_ = false;
}

// At most one child is running, so only that one is stopped. The base call comes last because it
// clears target_, which the test above it needs.
void Sequence::stop() {
    if (target_ && currentStarted_ && current_ < actions_.size())
        actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// Finishes every child whose end has passed, then gives the current one its own fraction. With
// children of 1 s and 2 s, t = 0.5 means now = 1.5: the first gets 1 and is stopped, currentStart_
// becomes 1, and the second gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
    float now = t * getDuration();
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_].get();
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        float d = a->getDuration();
        float end = currentStart_ + d;
        // At t = 1 every remaining child is completed without comparing times, as rounding in the
        // sums could leave the last one just short. A child of length 0 never satisfies now < end,
        // so it is completed as soon as it is reached.
        if (t < 1 && now < end) {
            a->update(d > 0 ? (now - currentStart_) / d : 1);
            return;
        }
        a->update(1);
        if (!target_)
            return;  // a call inside stopped us (the node went, or its actions did)
        a->stop();
        currentStarted_ = false;
        currentStart_ = end;
        ++current_;
    }
}

ActionInterval* Sequence::clone() const {
    return create(cloned(actions_));
}

// Both the order and each child are reversed: A then B becomes reversed B, then reversed A.
ActionInterval* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> out;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it)
        out.push_back(static_cast<FiniteTimeAction*>((*it)->reverse()));
    return create(out);
}

// ---- Spawn

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return make<Spawn>([&](Spawn& s) { s.init(actions); });
}

// The children run side by side, so the longest sets the length.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : withoutNulls(actions)) {
        actions_.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    setDuration(longest);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Must match actions_ in size before anything runs, because update and stop index it by child.
    finished_.assign(actions_.size(), false);
    // All children start now and read their start values from the same state of the node.
    for (auto& a : actions_)
        a->startWithTarget(target);
}

// A finished child was already stopped in update and must not be stopped twice.
void Spawn::stop() {
    if (target_)
        for (size_t i = 0; i < actions_.size(); ++i)
            if (!finished_[i])
                actions_[i]->stop();
    ActionInterval::stop();
}

// Each child runs at its own pace. With children of 1 s and 4 s, t = 0.5 means now = 2: the first
// is capped at 1 and finished, the second gets 0.5.
void Spawn::update(float t) {
    float now = t * getDuration();
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i])
            continue;
        float d = actions_[i]->getDuration();
        // Children of length 0, and all children at t = 1, get exactly 1, free of rounding.
        float local = d > 0 && t < 1 ? std::min(1.0f, now / d) : 1.0f;
        actions_[i]->update(local);
        if (!target_)
            return;
        if (local >= 1) {
            // Marked before the call, so a stop of the whole Spawn from inside it passes this
            // child over.
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

ActionInterval* Spawn::clone() const {
    return create(cloned(actions_));
}

// The children keep their order, since they all start together anyway.
ActionInterval* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> out;
    for (const auto& a : actions_)
        out.push_back(static_cast<FiniteTimeAction*>(a->reverse()));
    return create(out);
}

// ---- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return make<Repeat>([&](Repeat& r) { r.init(action, times); });
}

// A null action forces times_ to 0, and that keeps startWithTarget and stop away from inner_.
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    inner_ = action;
    times_ = action ? times : 0;
    setDuration(action ? action->getDuration() * float(times_) : 0);
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0)
        inner_->startWithTarget(target);
}

// After the last round the inner action is already stopped, so only an unfinished round is ended
// here.
void Repeat::stop() {
    if (target_ && completed_ < times_)
        inner_->stop();
    ActionInterval::stop();
}

// due is the number of whole rounds that should be over. For 3 rounds of 2 s, t = 0.75 is 4.5 s,
// so due = 2: missing rounds are completed one by one, then the third gets (4.5 - 4) / 2 = 0.25.
void Repeat::update(float t) {
    float d = inner_ ? inner_->getDuration() : 0;
    // Stays at times_ when a round has no length or t has reached 1. All rounds are then completed
    // in the loop, so the division by d further down is not reached with d = 0.
    unsigned due = times_;
    if (d > 0 && t < 1)
        due = std::min(times_, unsigned(t * getDuration() / d));
    while (target_ && completed_ < due) {
        inner_->update(1);
        if (!target_)
            return;
        inner_->stop();
        // Starting again makes the inner action read fresh start values, so a repeated MoveBy goes
        // on from where the last round ended.
        if (++completed_ < times_)
            inner_->startWithTarget(target_);
    }
    if (target_ && completed_ < times_)
        inner_->update((t * getDuration() - float(completed_) * d) / d);
}

ActionInterval* Repeat::clone() const {
    return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_);
}

ActionInterval* Repeat::reverse() const {
    return create(static_cast<FiniteTimeAction*>(inner_->reverse()), times_);
}

// ---- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return make<RepeatForever>([&](RepeatForever& r) { r.init(action); });
}

bool RepeatForever::init(ActionInterval* action) {
    inner_ = action;
    // create does not see this false. Start, stop and step test inner_ instead and do nothing
    // without one.
    return action != nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_)
        inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_ && inner_)
        inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!inner_)
        return;
    inner_->step(dt);
    // The inner step may have run a callback that stopped this action, so target_ is tested before
    // a new round begins.
    if (!target_ || !inner_->isDone())
        return;
    // Start the next round with what was left of this frame, so the cycle keeps time.
    float over = inner_->getElapsed() - inner_->getDuration();
    // over had to be read before this, because starting again sets the inner elapsed time to 0.
    inner_->stop();
    inner_->startWithTarget(target_);
    // Uses up the first step, whose time is not counted; without it the leftover would be lost. A
    // 1 s cycle that reached 1.1 s starts its next round at 0.1 s.
    inner_->step(0);
    if (target_ && over > 0)
        inner_->step(over);
}

Action* RepeatForever::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone()));
}

Action* RepeatForever::reverse() const {
    return create(static_cast<ActionInterval*>(inner_->reverse()));
}

// ---- DelayTime

DelayTime* DelayTime::create(float duration) {
    return make<DelayTime>([&](DelayTime& a) { a.init(duration); });
}

bool DelayTime::init(float duration) {
    setDuration(duration);
    return true;
}

ActionInterval* DelayTime::clone() const {
    return create(getDuration());
}

// ---- instants

CallFunc* CallFunc::create(std::function<void()> fn) {
    return make<CallFunc>([&](CallFunc& a) { a.init(std::move(fn)); });
}

bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}

void CallFunc::update(float) {
    if (fn_)
        fn_();
}

ActionInstant* CallFunc::clone() const {
    // The function object is copied, so both actions call copies of the same captured state.
    return create(fn_);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    return make<CallFuncN>([&](CallFuncN& a) { a.init(std::move(fn)); });
}

bool CallFuncN::init(std::function<void(Node*)> fn) {
    fn_ = std::move(fn);
    return true;
}

// Unlike CallFunc, this needs a node to pass on, so it does nothing once stopped.
void CallFuncN::update(float) {
    if (fn_ && target_)
        fn_(target_);
}

ActionInstant* CallFuncN::clone() const {
    return create(fn_);
}

Show* Show::create() {
    return make<Show>([](Show&) {});
}
void Show::update(float) {
    if (target_)
        target_->setVisible(true);
}
ActionInstant* Show::clone() const {
    return create();
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return make<Hide>([](Hide&) {});
}
void Hide::update(float) {
    if (target_)
        target_->setVisible(false);
}
ActionInstant* Hide::clone() const {
    return create();
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}

RemoveSelf* RemoveSelf::create() {
    return make<RemoveSelf>([](RemoveSelf&) {});
}
// Leaving the parent may stop this very action, so nothing is touched after the call.
// ActionManager::update holds references to the node and the action meanwhile.
void RemoveSelf::update(float) {
    if (target_)
        target_->removeFromParent();
}
ActionInstant* RemoveSelf::clone() const {
    return create();
}

// ---- movement

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return make<MoveBy>([&](MoveBy& a) { a.init(duration, delta); });
}

bool MoveBy::init(float duration, Vec2 delta) {
    setDuration(duration);
    delta_ = delta;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Computed from start_ each time, not added up, so no rounding error builds up. From x = 10 with a
// delta of 100, t = 0.25 gives 35. A position set by other code in between is overwritten.
void MoveBy::update(float t) {
    if (target_)
        target_->setPosition(start_ + delta_ * t);
}

ActionInterval* MoveBy::clone() const {
    return create(getDuration(), delta_);
}
ActionInterval* MoveBy::reverse() const {
    return create(getDuration(), delta_ * -1);
}

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return make<MoveTo>([&](MoveTo& a) { a.initTo(duration, position); });
}

bool MoveTo::initTo(float duration, Vec2 position) {
    setDuration(duration);
    end_ = position;
    return true;
}

// The base call must come first, as it records start_. From x = 30 to 100 the delta is 70, and the
// inherited update does the rest.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
}

ActionInterval* MoveTo::clone() const {
    return create(getDuration(), end_);
}

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    return make<JumpBy>([&](JumpBy& a) { a.init(duration, delta, height, jumps); });
}

bool JumpBy::init(float duration, Vec2 delta, float height, int jumps) {
    setDuration(duration);
    delta_ = delta;
    height_ = height;
    // With 0 jumps the fraction in update would always be 0 and the arc would vanish.
    jumps_ = std::max(jumps, 1);
    return true;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// frac is the progress within the current jump, and 4 * frac * (1 - frac) is a parabola that is 0
// at both ends and 1 in the middle. With 2 jumps, t = 0.25 gives frac = 0.5, the full height; t =
// 0.5 is back on the ground line. The straight movement by delta_ is added on top.
void JumpBy::update(float t) {
    if (!target_)
        return;
    float frac = std::fmod(t * float(jumps_), 1.0f);
    if (t >= 1)
        frac = 0;
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    target_->setPosition(start_ + Vec2(delta_.x * t, y));
}

ActionInterval* JumpBy::clone() const {
    return create(getDuration(), delta_, height_, jumps_);
}
// Only the movement is turned round; the jumps still go up by the same height.
ActionInterval* JumpBy::reverse() const {
    return create(getDuration(), delta_ * -1, height_, jumps_);
}

JumpTo* JumpTo::create(float duration, Vec2 position, float height, int jumps) {
    return make<JumpTo>([&](JumpTo& a) {
        // The delta stays zero until startWithTarget knows where the node is.
        a.init(duration, {}, height, jumps);
        a.end_ = position;
    });
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

ActionInterval* JumpTo::clone() const {
    return create(getDuration(), end_, height_, jumps_);
}

// ---- scale and rotation

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return make<ScaleTo>([&](ScaleTo& a) { a.init(duration, sx, sy); });
}

bool ScaleTo::init(float duration, float sx, float sy) {
    setDuration(duration);
    endX_ = sx;
    endY_ = sy;
    return true;
}

// The change is worked out at the start, not at creation, so the action ends at endX_ and endY_
// whatever scale it begins from.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (target_)
        target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ActionInterval* ScaleTo::clone() const {
    return create(getDuration(), endX_, endY_);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    return make<ScaleBy>([&](ScaleBy& a) { a.init(duration, sx, sy); });
}

// Here endX_ and endY_ are factors, so the deltas from the base call are replaced. Starting at
// scale 2 with factor 3, the delta is 2 * 3 - 2 = 4 and the scale ends at 6.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

ActionInterval* ScaleBy::clone() const {
    return create(getDuration(), endX_, endY_);
}

ActionInterval* ScaleBy::reverse() const {
    // A zero factor has no inverse; keep the scale where it is then.
    return create(getDuration(), endX_ != 0 ? 1 / endX_ : 1, endY_ != 0 ? 1 / endY_ : 1);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return make<RotateTo>([&](RotateTo& a) { a.init(duration, degrees); });
}

bool RotateTo::init(float duration, float degrees) {
    setDuration(duration);
    end_ = degrees;
    return true;
}

// Takes the shorter way round. From 350 to 10 the raw delta is -340, which becomes +20, so the
// node ends at 370, the same angle as 10. Exactly 180 either way is left as it is.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    delta_ = std::fmod(end_ - start_, 360.0f);
    if (delta_ > 180)
        delta_ -= 360;
    if (delta_ < -180)
        delta_ += 360;
}

void RotateTo::update(float t) {
    if (target_)
        target_->setRotation(start_ + delta_ * t);
}

ActionInterval* RotateTo::clone() const {
    return create(getDuration(), end_);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return make<RotateBy>([&](RotateBy& a) { a.init(duration, degrees); });
}

bool RotateBy::init(float duration, float degrees) {
    setDuration(duration);
    delta_ = degrees;
    return true;
}

// Nothing is folded into one turn here, so 720 degrees really spins the node twice.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_)
        target_->setRotation(start_ + delta_ * t);
}

ActionInterval* RotateBy::clone() const {
    return create(getDuration(), delta_);
}
ActionInterval* RotateBy::reverse() const {
    return create(getDuration(), -delta_);
}

// ---- fades and blinking

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return make<FadeTo>([&](FadeTo& a) { a.init(duration, opacity); });
}

bool FadeTo::init(float duration, uint8_t opacity) {
    setDuration(duration);
    to_ = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_)
        target_->setOpacity(uint8_t(std::lround(float(from_) + (float(to_) - float(from_)) * t)));
}

ActionInterval* FadeTo::clone() const {
    return create(getDuration(), to_);
}

// Fades from the opacity the node has at the start, not from 0; a node that is already opaque
// shows no change.
FadeIn* FadeIn::create(float duration) {
    return make<FadeIn>([&](FadeIn& a) { a.init(duration, 255); });
}
ActionInterval* FadeIn::clone() const {
    return create(getDuration());
}
ActionInterval* FadeIn::reverse() const {
    return FadeOut::create(getDuration());
}

FadeOut* FadeOut::create(float duration) {
    return make<FadeOut>([&](FadeOut& a) { a.init(duration, 0); });
}
ActionInterval* FadeOut::clone() const {
    return create(getDuration());
}
ActionInterval* FadeOut::reverse() const {
    return FadeIn::create(getDuration());
}

Blink* Blink::create(float duration, int times) {
    return make<Blink>([&](Blink& a) { a.init(duration, times); });
}

bool Blink::init(float duration, int times) {
    setDuration(duration);
    // At least 1, because update divides by it.
    times_ = std::max(times, 1);
    return true;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Kept so that the end can restore it: a node hidden before blinking is hidden again
    // afterwards.
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_)
        return;
    if (t >= 1) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink is hidden in its first half and shown in its second. With 2 blinks a slice is
    // 0.5, so the node is hidden up to t = 0.25 and visible from there to 0.5.
    float slice = 1.0f / float(times_);
    target_->setVisible(std::fmod(t, slice) > slice / 2);
}

ActionInterval* Blink::clone() const {
    return create(getDuration(), times_);
}

// ---- progress

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    return make<ProgressFromTo>(
        [&](ProgressFromTo& a) { a.init(duration, fromPercent, toPercent); });
}

bool ProgressFromTo::init(float duration, float fromPercent, float toPercent) {
    setDuration(duration);
    from_ = fromPercent;
    to_ = toPercent;
    return true;
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A node of another kind leaves bar_ null. The action then still runs for its full time, so a
    // Sequence around it keeps its timing, but it changes nothing.
    bar_ = dynamic_cast<PercentageTarget*>(target);
    if (!bar_)
        logPrint(LogLevel::Warn, "engine", "ProgressFromTo: the node (tag %d) is no progress bar",
                 target->getTag());
}

// Starts from from_, whatever percentage the bar showed before.
void ProgressFromTo::update(float t) {
    if (target_ && bar_)
        bar_->setPercentage(from_ + (to_ - from_) * t);
}

ActionInterval* ProgressFromTo::clone() const {
    return create(getDuration(), from_, to_);
}
ActionInterval* ProgressFromTo::reverse() const {
    return create(getDuration(), to_, from_);
}

// ---- ActionManager

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

// index_ stores iterators into elements_, so that container must keep the others valid when an
// element is added or erased.
ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : &*it->second;
}

// paused counts only when the node has no element yet; otherwise the element keeps its present
// state. The action is started here even when paused, so its start values are those of this
// moment.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target)
        return;
    Element* e = find(target);
    if (!e) {
        elements_.push_back(Element{target, {}, paused, false});
        index_[target] = std::prev(elements_.end());
        e = &elements_.back();
    }
    // Starting a running action again would reset its progress, so the second call is refused with
    // a warning.
    if (std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end()) {
        logPrint(LogLevel::Warn, "engine", "runAction: the action already runs on this node");
        return;
    }
    e->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    // A stopped action has no target, and a null target is never entered in index_, so removing it
    // twice does nothing.
    Element* e = find(action->getTarget());
    if (!e)
        return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end())
        return;
    // The slot may hold the last reference, and the action is still needed for stop.
    RefPtr<Action> keep(action);
    // The slot is emptied, not erased, because an update further up the call stack may be walking
    // this vector by index.
    it->reset();
    action->stop();
    purge();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    removeAction(getActionByTag(tag, target));
}

void ActionManager::removeAllActionsFromTarget(Node* target, bool stopThem) {
    auto found = index_.find(target);
    if (found == index_.end())
        return;
    Element& e = *found->second;
    // Taken out of the index first, so an action added to this node from a stop below gets a new
    // element and not the dying one.
    index_.erase(found);
    e.dead = true;
    std::vector<RefPtr<Action>> actions;
    // Swapping keeps the actions alive in the local vector until the function ends and leaves
    // nothing in the dead element to step.
    actions.swap(e.actions);
    if (stopThem)
        for (auto& a : actions)
            if (a && a->getTarget())
                a->stop();
    purge();
}

// Works on a copy of the keys, since each removal erases from index_.
void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (auto& [target, it] : index_)
        targets.push_back(const_cast<Node*>(target));
    for (Node* target : targets)
        removeAllActionsFromTarget(target);
}

// With several matches the one added first is returned. Slots emptied during an update are
// skipped.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Element* e = find(target))
        for (const auto& a : e->actions)
            if (a && a->getTag() == tag)
                return a.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    // Empty slots waiting for purge are not counted.
    return e ? size_t(std::count_if(e->actions.begin(), e->actions.end(),
                                    [](const auto& a) { return bool(a); }))
             : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& [target, it] : index_)
        n += getNumberOfRunningActionsInTarget(target);
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target))
        e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target))
        e->paused = false;
}

void ActionManager::update(float dt) {
    // A counter rather than a flag, so a nested update does not let purge erase elements under the
    // outer one.
    ++updating_;
    // Fixed before the loop, so elements added by callbacks wait for the next update. The action
    // count below is read anew, so an action added to the node being stepped can still get its
    // first step in this pass.
    size_t count = elements_.size();
    auto it = elements_.begin();
    for (size_t i = 0; i < count; ++i, ++it) {
        Element& e = *it;
        if (e.dead || e.paused)
            continue;
        // The node may remove itself from a call of its own action.
        RefPtr<Node> keepTarget(e.target);
        for (size_t k = 0; k < e.actions.size() && !e.dead; ++k) {
            // Holds its own reference, because the step may empty the slot or make the vector move
            // its storage.
            RefPtr<Action> a = e.actions[k];
            if (!a)
                continue;
            a->step(dt);
            // The step may have removed the node's actions or this one alone; whoever removed it
            // dealt with stopping it, so only an action still in its slot and done goes on to be
            // stopped here.
            if (e.dead || k >= e.actions.size() || e.actions[k] != a || !a->isDone())
                continue;
            e.actions[k].reset();
            a->stop();
        }
    }
    --updating_;
    purge();
}

// The only place where elements are erased. It does nothing during an update; the outermost update
// calls it again at its end.
void ActionManager::purge() {
    if (updating_)
        return;
    for (auto it = elements_.begin(); it != elements_.end();) {
        std::erase_if(it->actions, [](const auto& a) { return !a; });
        if (it->dead || it->actions.empty()) {
            // A dead element left the index when it was marked, and its node may have a new
            // element under the same key by now; erasing that key would lose the new one.
            if (!it->dead)
                index_.erase(it->target);
            it = elements_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
