#pragma once
// Actions: changes of a node over time, run by Node::runAction.
//
//   node->runAction(eng::Sequence::create({
//       eng::ScaleBy::create(0.1f, 0.5f), eng::ScaleBy::create(0.1f, 0.5f)->reverse(),
//       eng::DelayTime::create(0.2f),
//       eng::CallFunc::create([this] { done(); }),
//   }));
//   node->runAction(eng::RepeatForever::create(eng::RotateBy::create(1, 360)))->setTag(7);
//   node->stopActionByTag(7);
//
// An action's first frame shows its start (elapsed 0); a 1 s move thus ends
// in the frame after 1 s has passed. Actions stop with their node (removal
// with cleanup, or the node's end). A CallFunc may remove its own node or stop
// the action that runs it. Main thread only.
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    // Ends the action; it leaves the node as it is.
    virtual void stop();
    // One frame; the ActionManager calls it.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Progress 0..1 (time-based actions).
    virtual void update(float /*t*/) {}
    // A fresh copy, not started. Handed to the pool like any new action.
    virtual Action* clone() const = 0;
    // The opposite action where it has one (By actions, fades, sequences, ...);
    // otherwise a clone.
    virtual Action* reverse() const { return clone(); }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;

private:
    int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return clone(); }

protected:
    float duration_ = 0;
};

// Runs in no time: update(1) at its first step.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

private:
    bool done_ = false;
};

// Runs over its duration.
class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_ && !firstTick_; }
    float getElapsed() const { return elapsed_; }

protected:
    void setDuration(float d) { duration_ = d > 0 ? d : 0; }

private:
    float elapsed_ = 0;
    bool firstTick_ = true;
};

// ---- composition

class Sequence final : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t current_ = 0;
    float currentStart_ = 0;
    bool currentStarted_ = false;
};

class Spawn final : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
};

class Repeat final : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 0;
    unsigned completed_ = 0;
};

class RepeatForever final : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    Action* clone() const override;
    Action* reverse() const override;

private:
    RefPtr<ActionInterval> inner_;
};

class DelayTime final : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration);
    ActionInterval* clone() const override;
};
using Delay = DelayTime;

// ---- calls and instant changes

class CallFunc final : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    void update(float t) override;
    ActionInstant* clone() const override;

private:
    std::function<void()> fn_;
};

// Calls with the node that runs it.
class CallFuncN final : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    bool init(std::function<void(Node*)> fn);
    void update(float t) override;
    ActionInstant* clone() const override;

private:
    std::function<void(Node*)> fn_;
};

class Show final : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
    ActionInstant* clone() const override;
    ActionInstant* reverse() const override;
};

class Hide final : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
    ActionInstant* clone() const override;
    ActionInstant* reverse() const override;
};

// Removes the node from its parent (with cleanup).
class RemoveSelf final : public ActionInstant {
public:
    static RemoveSelf* create();
    bool init() { return true; }
    void update(float t) override;
    ActionInstant* clone() const override;
};

// ---- movement and shape

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    bool init(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

protected:
    Vec2 delta_, start_;
};

class MoveTo final : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool initTo(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override;

private:
    Vec2 end_;
};

// A parabolic hop: `jumps` arcs of `height` ending at the target position.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
    bool init(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

protected:
    Vec2 delta_, start_;
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo final : public JumpBy {
public:
    static JumpTo* create(float duration, Vec2 position, float height, int jumps);
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override;

private:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float sx, float sy);
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionInterval* clone() const override;

protected:
    float endX_ = 1, endY_ = 1;
    float startX_ = 1, startY_ = 1;
    float deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the node's scale by the factor; reverse() divides it back.
class ScaleBy final : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;
};

// Turns to an angle the short way round.
class RotateTo final : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionInterval* clone() const override;

private:
    float end_ = 0, start_ = 0, delta_ = 0;
};

class RotateBy final : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

private:
    float delta_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionInterval* clone() const override;

protected:
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn final : public FadeTo {
public:
    static FadeIn* create(float duration);
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;
};

class FadeOut final : public FadeTo {
public:
    static FadeOut* create(float duration);
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;
};

// Blinks `times` times over the duration. Run to its end, it restores the
// visibility the node had when it began; once stopped early it leaves the
// node alone (a screen that stops it and hides the node is obeyed).
class Blink final : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    bool init(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionInterval* clone() const override;

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

// ---- progress bars

// What a progress-from-to action drives (the progress bar implements it).
class PercentageTarget {
public:
    virtual ~PercentageTarget() = default;
    virtual void setPercentage(float percent) = 0;  // 0..100
    virtual float getPercentage() const = 0;
};

class ProgressFromTo final : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    bool init(float duration, float fromPercent, float toPercent);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

private:
    float from_ = 0, to_ = 100;
    PercentageTarget* bar_ = nullptr;
};

// ---- the runner

// Steps every running action once per frame (Director owns one).
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    // `stopThem` false drops them without a last touch of the node (its destructor).
    void removeAllActionsFromTarget(Node* target, bool stopThem = true);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
        bool dead = false;
    };
    Element* find(const Node* target) const;
    void purge();

    std::list<Element> elements_;
    std::unordered_map<const Node*, std::list<Element>::iterator> index_;
    int updating_ = 0;
};

}  // namespace eng
