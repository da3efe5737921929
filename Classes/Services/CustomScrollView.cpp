/*
 * Moves a container node under a fixed, clipping window in answer to touches, timers and direct
 * calls. A one-finger drag turns travel into steps for setContentOffset, and the last step stays
 * in scrollDistance_ as the speed the glide starts from when the finger lifts. The glide ends in
 * relocateContainer, whose animated move reports back through stoppedAnimatedScroll. Zooming, by
 * pinch, tween or call, goes through setZoomScale and ends in setContentOffset as well. The
 * container's own position is the one record of the offset, and dragging_ is what makes a running
 * glide give way to a new finger.
 */
#include "Services/CustomScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Touch.h"

namespace {

float distance(eng::Vec2 a, eng::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Both bounds count as inside, so content resting exactly on an edge still follows the finger
// undamped on the first step.
bool outside(float v, float lo, float hi) {
    return v < lo || v > hi;
}

}  // namespace

// The view comes back autoreleased: the caller adds it to a parent or retains it to keep it. A
// failed init frees it and gives nullptr.
CustomScrollView* CustomScrollView::create(eng::Size viewSize, eng::Node* container) {
    auto* view = new CustomScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

CustomScrollView* CustomScrollView::create() {
    return eng::createObject<CustomScrollView>();
}

bool CustomScrollView::init() {
    return initWithViewSize({200, 200}, nullptr);
}

bool CustomScrollView::initWithViewSize(eng::Size size, eng::Node* container) {
    if (!eng::Layer::init()) {
        return false;
    }
    // With the anchor at (0, 0) scaling leaves the container's lower-left corner in place, which
    // the range in minContainerOffset relies on.
    if (!container) {
        container = eng::Layer::create();
        container->setIgnoreAnchorPointForPosition(false);
        container->setAnchorPoint({0, 0});
    }
    container_ = container;
    setViewSize(size);
    setTouchEnabled(true);
    touches_.reserve(5);
    // Initialisation clears the delegate and resets bounce and direction, so set these after
    // create or init, not before.
    delegate_ = nullptr;
    bounceable_ = true;
    direction_ = Direction::Both;
    container_->setPosition(0, 0);
    touchLength_ = 0;
    // The window clips what it shows.
    setClippingToBounds(true);
    eng::Layer::addChild(container_);
    // With both limits at 1, setZoomScale brings any requested scale back to 1.
    minScale_ = maxScale_ = 1.0f;
    return true;
}

void CustomScrollView::setViewSize(eng::Size size) {
    viewSize_ = size;
    // The base call is qualified because this class's own setContentSize resizes the container
    // instead of the view.
    eng::Layer::setContentSize(size);
}

void CustomScrollView::setContainer(eng::Node* container) {
    if (!container) {
        return;
    }
    // This also takes the old container out, with cleanup, together with everything that was added
    // to it; content has to be added again to the new one.
    removeAllChildren(true);
    container_ = container;
    container_->setIgnoreAnchorPointForPosition(false);
    container_->setAnchorPoint({0, 0});
    eng::Layer::addChild(container_);
    setViewSize(viewSize_);
}

void CustomScrollView::setContentSize(eng::Size size) {
    // Layer::init sizes the view before it has a container: nothing to do then.
    if (container_) {
        // The size goes in first, since the insets are worked out from the container's new extent.
        container_->setContentSize(size);
        updateInset();
    }
}

eng::Size CustomScrollView::getContentSize() const {
    return container_ ? container_->getContentSize() : eng::Size();
}

void CustomScrollView::addChild(eng::Node* child, int z, int tag) {
    // The container itself must go to the base class; sent down the other branch it would be added
    // to itself.
    if (child == container_) {
        eng::Layer::addChild(child, z, tag);
    } else if (container_) {
        container_->addChild(child, z, tag);
    }
}

void CustomScrollView::addChild(eng::Node* child, int z) {
    addChild(child, z, child ? child->getTag() : eng::kInvalidTag);
}

void CustomScrollView::addChild(eng::Node* child) {
    addChild(child, child ? child->getLocalZOrder() : 0);
}

// Stores how far a bounceable glide may run. A view 200 wide over content 600 wide has the range
// -400 to 0, and a share of 0.2 widens it to -440 to 40. The values are stored from
// setContentSize, so set the view size before the content size.
void CustomScrollView::updateInset() {
    const eng::Vec2 maxOff = maxContainerOffset();
    const eng::Vec2 minOff = minContainerOffset();
    maxInset_ = {maxOff.x + viewSize_.width * kBounceShare,
                 maxOff.y + viewSize_.height * kBounceShare};
    minInset_ = {minOff.x - viewSize_.width * kBounceShare,
                 minOff.y - viewSize_.height * kBounceShare};
}

// The offset at which the content's far edge meets the window's far edge: 200 - 600 = -400 at
// scale 1, and 200 - 1200 = -1000 at scale 2. Content smaller than the window gives a positive
// value, above the maximum of 0.
eng::Vec2 CustomScrollView::minContainerOffset() const {
    const eng::Size content = container_ ? container_->getContentSize() : eng::Size();
    const float sx = container_ ? container_->getScaleX() : 1;
    const float sy = container_ ? container_->getScaleY() : 1;
    return {viewSize_.width - content.width * sx, viewSize_.height - content.height * sy};
}

// ---- touches

void CustomScrollView::setTouchEnabled(bool enabled) {
    // The old listener goes first, so enabling twice does not deliver a touch twice.
    if (touchListener_) {
        eventDispatcher().removeListener(touchListener_);
        touchListener_ = nullptr;
    }
    if (!enabled) {
        // No end event will arrive once the listener is gone, so the gesture state is cleared
        // here.
        dragging_ = false;
        touchMoved_ = false;
        touches_.clear();
        return;
    }
    auto* l = eng::TouchListener::create();
    // Not swallowing: what lies below the view hears the touch too.
    l->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return onTouchBegan(t); };
    l->onTouchMoved = [this](eng::Touch* t, eng::Event*) { onTouchMoved(t); };
    l->onTouchEnded = [this](eng::Touch* t, eng::Event*) { onTouchEnded(t); };
    l->onTouchCancelled = [this](eng::Touch* t, eng::Event*) { onTouchCancelled(t); };
    eventDispatcher().addListener(l, this);
    touchListener_ = l;
}

bool CustomScrollView::isTouchEnabled() const {
    return touchListener_ != nullptr;
}

void CustomScrollView::onExit() {
    // A view that leaves the scene hears no more of its touches.
    touches_.clear();
    dragging_ = false;
    touchMoved_ = false;
    eng::Layer::onExit();
}

// Matching goes by id because touches_ holds copies. The pointer leads into the vector and holds
// until a touch is added or erased.
eng::Touch* CustomScrollView::tracked(const eng::Touch* touch) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [touch](const eng::Touch& t) { return t.getId() == touch->getId(); });
    return it == touches_.end() ? nullptr : &*it;
}

// Needs two tracked touches. The length is in container units, so it shrinks as the container's
// scale grows.
float CustomScrollView::pinchLength() const {
    return distance(container_->convertToNodeSpace(touches_[0].getLocation()),
                    container_->convertToNodeSpace(touches_[1].getLocation()));
}

// The mean of the two view scales turns design points into screen pixels. At scale 1 the drag
// threshold is 7 points, at scale 2 it is 3.5.
float CustomScrollView::pointsToInches(float points) {
    const eng::View& view = eng::Director::getInstance()->getView();
    return points * ((view.getScaleX() + view.getScaleY()) / 2) / kDeviceDpi;
}

bool CustomScrollView::onTouchBegan(eng::Touch* touch) {
    if (!isVisible()) {
        return false;
    }
    // Once a drag is under way touchMoved_ refuses further fingers, so a scroll cannot turn into a
    // pinch midway.
    if (touches_.size() > 2 || touchMoved_ || !getViewRect().contains(touch->getLocation())) {
        return false;
    }
    if (!tracked(touch)) {
        touches_.push_back(*touch);
    }
    if (touches_.size() == 1) {
        // Kept in view space, which stays still while the container moves under the finger.
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchMoved_ = false;
        // A glide still running sees this flag at its next frame and stops, which is how a touch
        // catches moving content.
        dragging_ = true;
        scrollDistance_ = {0, 0};
        touchLength_ = 0;
    } else if (touches_.size() == 2) {
        touchPoint_ = (convertToNodeSpace(touches_[0].getLocation()) +
                       convertToNodeSpace(touches_[1].getLocation())) *
                      0.5f;
        touchLength_ = pinchLength();
        // Ends the one-finger drag. It stays off when one of the two fingers lifts, so the other
        // does not scroll until it touches down anew.
        dragging_ = false;
    }
    return true;
}

void CustomScrollView::onTouchMoved(eng::Touch* touch) {
    if (!isVisible()) {
        return;
    }
    eng::Touch* mine = tracked(touch);
    if (!mine) {
        return;
    }
    *mine = *touch;
    if (touches_.size() == 1 && dragging_) {
        const eng::Vec2 newPoint = convertToNodeSpace(touches_[0].getLocation());
        eng::Vec2 step = newPoint - touchPoint_;
        const eng::Vec2 pos = container_->getPosition();
        const eng::Vec2 lo = minContainerOffset();
        const eng::Vec2 hi = maxContainerOffset();
        float measured = 0;
        switch (direction_) {
            case Direction::Vertical:
                // Taken before the damping, so the drag threshold judges the finger's real travel.
                measured = step.y;
                if (outside(pos.y, lo.y, hi.y)) {
                    step.y *= kOutOfRangeDamping;
                }
                break;
            case Direction::Both:
                measured = std::sqrt(step.x * step.x + step.y * step.y);
                if (outside(pos.y, lo.y, hi.y)) {
                    step.y *= kOutOfRangeDamping;
                }
                if (outside(pos.x, lo.x, hi.x)) {
                    step.x *= kOutOfRangeDamping;
                }
                break;
            case Direction::Horizontal:
                measured = step.x;
                if (outside(pos.x, lo.x, hi.x)) {
                    step.x *= kOutOfRangeDamping;
                }
                break;
        }
        // Returning before touchPoint_ is updated lets small moves add up: at view scale 1, two
        // moves of 4 points measure 4, then 8, and the second passes the 7-point threshold.
        if (!touchMoved_ && std::fabs(pointsToInches(measured)) < kDragThresholdInches) {
            return;
        }
        if (!touchMoved_) {
            // The move that passes the threshold only starts the drag.
            step = {0, 0};
        }
        touchPoint_ = newPoint;
        touchMoved_ = true;
        // Across the scroll direction the step is dropped, so a slanted drag neither shifts the
        // content sideways nor gives the glide a sideways speed.
        if (direction_ == Direction::Horizontal) {
            step = {step.x, 0};
        } else if (direction_ == Direction::Vertical) {
            step = {0, step.y};
        }
        // No test that the finger is still over the window: the drag goes on
        // wherever it moves.
        scrollDistance_ = step;
        setContentOffset(container_->getPosition() + step, false);
    } else if (touches_.size() == 2 && !dragging_) {
        // Two fingers that touched down on one point give no scale to grow from.
        if (touchLength_ <= 0) {
            return;
        }
        // The current scale times the container-space length cancels the scale out, leaving the
        // fingers' spread against its start. Fingers 100 apart that move to 150 ask for 1.5 times
        // the scale the pinch began with; setZoomScale then applies the limits.
        setZoomScale(getZoomScale() * pinchLength() / touchLength_);
    }
}

void CustomScrollView::onTouchEnded(eng::Touch* touch) {
    if (!isVisible()) {
        return;
    }
    if (eng::Touch* mine = tracked(touch)) {
        // Tested before the touch is erased, while the count still includes the lifting finger. A
        // tap or a pinch leaves touchMoved_ false and starts no glide.
        if (touches_.size() == 1 && touchMoved_) {
            schedule([this](float dt) { deaccelerateScrolling(dt); }, kGlideKey);
        }
        touches_.erase(touches_.begin() + (mine - touches_.data()));
    }
    if (touches_.empty()) {
        // The glide scheduled above stops itself while dragging_ is set, so the flag must fall
        // before its first frame.
        dragging_ = false;
        touchMoved_ = false;
    }
}

// Drops the touch as a lift does, but starts no glide: the content stays where the drag left it.
void CustomScrollView::onTouchCancelled(eng::Touch* touch) {
    if (!isVisible()) {
        return;
    }
    if (eng::Touch* mine = tracked(touch)) {
        touches_.erase(touches_.begin() + (mine - touches_.data()));
    }
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

// ---- glide and bounce

void CustomScrollView::deaccelerateScrolling(float) {
    if (dragging_) {
        unschedule(kGlideKey);
        return;
    }
    // Set directly on the node rather than through setContentOffset, so the delegate can correct
    // the raw position before it is read back, limited and reported as a scroll.
    container_->setPosition(container_->getPosition() + scrollDistance_);
    if (delegate_) {
        delegate_->scrollViewDidReback(this);
    }
    const eng::Vec2 hi = bounceable_ ? maxInset_ : maxContainerOffset();
    const eng::Vec2 lo = bounceable_ ? minInset_ : minContainerOffset();
    // The delegate may have moved the container; its correction stands.
    const float newX = container_->getPositionX();
    const float newY = container_->getPositionY();
    // A first step of 20 falls to 19, then 18.05, and reaches 1 or less after 59 frames, some 380
    // points on, if no limit stops it sooner.
    scrollDistance_ = scrollDistance_ * kGlideDecay;
    setContentOffset({newX, newY}, false);
    if ((std::fabs(scrollDistance_.x) <= 1 && std::fabs(scrollDistance_.y) <= 1) || newY >= hi.y ||
        newY <= lo.y || newX >= hi.x || newX <= lo.x) {
        unschedule(kGlideKey);
        // Raised before the move starts, because stoppedAnimatedScroll reads it to tell a bounce
        // from an ordinary animated scroll.
        bouncing_ = true;
        relocateContainer(true);
        // No animation started: nothing to bounce back from.
        if (!isScheduled(kAnimatedScrollKey)) {
            bouncing_ = false;
        }
    }
}

// For content smaller than the window the order of the clamps decides the result. In a window of
// 200, content of 100 has lo = 100 and hi = 0: x applies hi last and ends at 0, against the left
// edge, while y applies lo last and ends at 100, against the top.
void CustomScrollView::relocateContainer(bool animated) {
    const eng::Vec2 lo = minContainerOffset();
    const eng::Vec2 hi = maxContainerOffset();
    const eng::Vec2 old = container_->getPosition();
    float x = old.x;
    float y = old.y;
    if (direction_ == Direction::Both || direction_ == Direction::Horizontal) {
        x = std::max(x, lo.x);
        x = std::min(x, hi.x);
    }
    if (direction_ == Direction::Both || direction_ == Direction::Vertical) {
        y = std::min(y, hi.y);
        y = std::max(y, lo.y);
    }
    if (x != old.x || y != old.y) {
        setContentOffset({x, y}, animated);
    }
}

// ---- offset

void CustomScrollView::setContentOffset(eng::Vec2 offset, bool animated) {
    // The animated path goes to the target as given; the clamp below applies to immediate moves.
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedScrollSeconds);
        return;
    }
    // A bounceable view takes any offset here, which is what lets a drag pull the content past its
    // edge.
    if (!bounceable_) {
        const eng::Vec2 lo = minContainerOffset();
        const eng::Vec2 hi = maxContainerOffset();
        offset.x = std::max(lo.x, std::min(hi.x, offset.x));
        offset.y = std::max(lo.y, std::min(hi.y, offset.y));
    }
    container_->setPosition(offset);
    if (delegate_) {
        delegate_->scrollViewDidScroll(this);
    }
}

void CustomScrollView::setContentOffsetInDuration(eng::Vec2 offset, float seconds) {
    // The action does the moving, while the schedule beside it tells the delegate of progress on
    // each frame. The closing callback ends that schedule.
    container_->runAction(
        eng::Sequence::create({eng::MoveTo::create(seconds, offset),
                               eng::CallFunc::create([this] { stoppedAnimatedScroll(); })}));
    schedule([this](float dt) { performedAnimatedScroll(dt); }, kAnimatedScrollKey);
}

void CustomScrollView::performedAnimatedScroll(float) {
    if (dragging_) {
        unschedule(kAnimatedScrollKey);
        return;
    }
    if (delegate_) {
        delegate_->scrollViewDidScroll(this);
    }
}

void CustomScrollView::stoppedAnimatedScroll() {
    unschedule(kAnimatedScrollKey);
    if (delegate_) {
        // A last report with the container at its target, as the final scheduled one may have come
        // before the action's last step.
        delegate_->scrollViewDidScroll(this);
    }
    if (bouncing_) {
        // Cleared before the hook runs, so an animated scroll started from didEndBounce does not
        // count as another bounce.
        bouncing_ = false;
        didEndBounce();
    }
}

eng::Vec2 CustomScrollView::getContentOffset() const {
    return container_->getPosition();
}

// ---- zoom

float CustomScrollView::getZoomScale() const {
    return container_->getScale();
}

void CustomScrollView::setZoomScale(float scale) {
    if (container_->getScale() == scale) {
        return;
    }
    // A pinch zooms about the point stored when the second finger came down; with no pinch length
    // set, the window's centre is used.
    const eng::Vec2 center = touchLength_ == 0
                                 ? convertToWorldSpace({viewSize_.width / 2, viewSize_.height / 2})
                                 : touchPoint_;
    // Remembers which content point lies at the centre, scales, then shifts the container by
    // however far that point moved. If the limits allowed 2, going from scale 1 at offset 0 with
    // the centre at 100 would carry the point to 200, and the shift of -100 brings it back.
    const eng::Vec2 old = container_->convertToNodeSpace(center);
    container_->setScale(std::max(minScale_, std::min(maxScale_, scale)));
    const eng::Vec2 now = container_->convertToWorldSpace(old);
    if (delegate_) {
        // The delegate hears of the zoom before the shift; the shift then brings its own scroll
        // report.
        delegate_->scrollViewDidZoom(this);
    }
    setContentOffset(container_->getPosition() + (center - now), false);
}

void CustomScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        setZoomScaleInDuration(scale, kAnimatedScrollSeconds);
    } else {
        setZoomScale(scale);
    }
}

void CustomScrollView::setZoomScaleInDuration(float scale, float seconds) {
    // Also keeps the tween below from dividing by zero.
    if (seconds <= 0) {
        setZoomScale(scale);
        return;
    }
    if (container_->getScale() == scale) {
        return;
    }
    tweenFrom_ = container_->getScale();
    tweenTo_ = scale;
    tweenSeconds_ = seconds;
    tweenElapsed_ = 0;
    // One tween runs at a time; a new one starts from the scale reached so far.
    unschedule(kZoomTweenKey);
    schedule(
        [this](float dt) {
            // Capping the time makes t end at exactly 1. With 0.15 seconds and frames of 0.1, t is
            // 0.67 and then 1, not 1.33.
            tweenElapsed_ = std::min(tweenSeconds_, tweenElapsed_ + dt);
            const float t = tweenElapsed_ / tweenSeconds_;
            updateTweenAction(tweenFrom_ + (tweenTo_ - tweenFrom_) * t, kZoomTweenKey);
            if (t >= 1) {
                unschedule(kZoomTweenKey);
            }
        },
        kZoomTweenKey);
}

void CustomScrollView::updateTweenAction(float value, const std::string&) {
    setZoomScale(value);
}

// ---- geometry

eng::Rect CustomScrollView::getViewRect() const {
    // The scales of the view and all its ancestors multiply into the window's size in world
    // points. A negative product means the window extends left of or below its origin: origin 300,
    // width 200 and scale -1 become a rectangle from 100 to 300.
    eng::Vec2 origin = convertToWorldSpace({0, 0});
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (const eng::Node* p = getParent(); p; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    if (scaleX < 0) {
        origin.x += viewSize_.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0) {
        origin.y += viewSize_.height * scaleY;
        scaleY = -scaleY;
    }
    return {origin.x, origin.y, viewSize_.width * scaleX, viewSize_.height * scaleY};
}

bool CustomScrollView::isNodeVisible(const eng::Node* node) const {
    const eng::Vec2 offset = getContentOffset();
    const float scale = getZoomScale();
    // The window in container coordinates, to compare with the node's box, so the node must be a
    // direct child of the container. Offset -100 at scale 2 with a width of 200 covers 50 to 150.
    // Boxes that just touch the edge count as visible.
    const eng::Rect view(-offset.x / scale, -offset.y / scale, viewSize_.width / scale,
                         viewSize_.height / scale);
    const eng::Rect box = node->getBoundingBox();
    return view.minX() <= box.maxX() && box.minX() <= view.maxX() && view.minY() <= box.maxY() &&
           box.minY() <= view.maxY();
}

// Covers the container and its direct children. The glide, the animated-scroll reports and the
// zoom tween are scheduled on the view itself, which is not paused here.
void CustomScrollView::pause(eng::Node*) {
    container_->eng::Node::pause();
    for (eng::Node* child : container_->getChildren()) {
        child->eng::Node::pause();
    }
}

void CustomScrollView::resume(eng::Node*) {
    for (eng::Node* child : container_->getChildren()) {
        child->eng::Node::resume();
    }
    container_->eng::Node::resume();
}
