#pragma once
// A fixed-size window (the view) onto a larger content node (the container)
// that the player drags with one finger. Past an edge the content follows the
// finger at 0.35 of its travel; after a lift with a move it glides on, slowing
// by 0.95 per frame, and springs back into range when it ran past an edge. The
// listener hears every move and zoom, and every glide frame (scrollViewDidReback),
// which the table view uses to snap to whole columns.
//
// The container position is the content offset: (0, 0) shows the content's
// lower-left corner at the view's lower-left corner, later content lies at
// negative offsets. Design points throughout. Main thread only.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace eng {
class TouchListener;
}  // namespace eng

class CustomScrollView;

class CustomScrollViewDelegate {
public:
    virtual ~CustomScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(CustomScrollView* view) = 0;
    virtual void scrollViewDidZoom(CustomScrollView* view) = 0;
    // Once per glide frame, after the frame's step and before its offset is set.
    virtual void scrollViewDidReback(CustomScrollView* view) = 0;
};

class CustomScrollView : public eng::Layer {
public:
    enum class Direction { Horizontal = 0, Vertical = 1, Both = 2 };

    // Outside the range a drag moves the content by this share of the finger's travel.
    static constexpr float kOutOfRangeDamping = 0.35f;
    // The glide's step shrinks by this each frame.
    static constexpr float kGlideDecay = 0.95f;
    // How far past the range the glide may run when bounceable, as a share of the view.
    static constexpr float kBounceShare = 0.2f;
    // A drag starts once the finger has moved this far.
    static constexpr float kDragThresholdInches = 7.0f / 160.0f;
    static constexpr float kAnimatedScrollSeconds = 0.15f;
    // The desktop reports no density; the phones' reference density stands in.
    static constexpr float kDeviceDpi = 160;
    static constexpr const char* kGlideKey = "deaccelerateScrolling";
    static constexpr const char* kAnimatedScrollKey = "performedAnimatedScroll";
    static constexpr const char* kZoomTweenKey = "zoomScale";

    static CustomScrollView* create(eng::Size viewSize, eng::Node* container = nullptr);
    static CustomScrollView* create();
    bool init() override;
    virtual bool initWithViewSize(eng::Size size, eng::Node* container = nullptr);

    void setViewSize(eng::Size size);
    eng::Size getViewSize() const { return viewSize_; }
    void setContainer(eng::Node* container);
    eng::Node* getContainer() const { return container_; }
    // The container's content size (the view's own size is the view size).
    void setContentSize(eng::Size size) override;
    eng::Size getContentSize() const;

    // The container goes to the view; every other child into the container.
    using eng::Layer::addChild;
    void addChild(eng::Node* child, int z, int tag) override;
    void addChild(eng::Node* child, int z) override;
    void addChild(eng::Node* child) override;

    virtual void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setDelegate(CustomScrollViewDelegate* delegate) { delegate_ = delegate; }
    CustomScrollViewDelegate* getDelegate() const { return delegate_; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const;
    bool isTouchMoved() const { return touchMoved_; }
    bool isDragging() const { return dragging_; }

    void setContentOffset(eng::Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(eng::Vec2 offset, float seconds);
    eng::Vec2 getContentOffset() const;

    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    void setZoomScaleInDuration(float scale, float seconds);
    float getZoomScale() const;
    // Each step of the zoom tween.
    virtual void updateTweenAction(float value, const std::string& key);

    eng::Vec2 maxContainerOffset() const { return {0, 0}; }
    eng::Vec2 minContainerOffset() const;
    eng::Vec2 getMaxInset() const { return maxInset_; }
    eng::Vec2 getMinInset() const { return minInset_; }
    eng::Vec2 getScrollDistance() const { return scrollDistance_; }
    void relocateContainer(bool animated);
    bool isNodeVisible(const eng::Node* node) const;
    // The window in world points, positive in width and height under any scale.
    eng::Rect getViewRect() const;

    void pause(eng::Node* sender = nullptr);
    void resume(eng::Node* sender = nullptr);
    size_t trackedTouches() const { return touches_.size(); }
    void onExit() override;

    virtual bool onTouchBegan(eng::Touch* touch);
    virtual void onTouchMoved(eng::Touch* touch);
    virtual void onTouchEnded(eng::Touch* touch);
    virtual void onTouchCancelled(eng::Touch* touch);

    // The glide's per-frame step (scheduled after a lift with a move).
    void deaccelerateScrolling(float dt);

    // A distance in points as inches on the device.
    static float pointsToInches(float points);

protected:
    // The bounce that ended a glide has come to rest.
    virtual void didEndBounce() {}

private:
    void updateInset();
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll();
    // The tracked copy of `touch` (same id), or nullptr.
    eng::Touch* tracked(const eng::Touch* touch);
    float pinchLength() const;

    CustomScrollViewDelegate* delegate_ = nullptr;
    Direction direction_ = Direction::Both;
    bool dragging_ = false;
    eng::Node* container_ = nullptr;  // a child of the view
    bool touchMoved_ = false;
    eng::Vec2 maxInset_, minInset_;
    bool bounceable_ = true;
    eng::Vec2 scrollDistance_;
    eng::Vec2 touchPoint_;
    float touchLength_ = 0;
    // Copies of the touches taken, in the order taken: a touch that ends
    // unseen (the view left the scene) leaves nothing dangling.
    std::vector<eng::Touch> touches_;
    eng::Size viewSize_;
    float minScale_ = 1, maxScale_ = 1;
    eng::TouchListener* touchListener_ = nullptr;  // registered while touch is enabled
    bool bouncing_ = false;                        // the glide's bounce-back is animating
    // The zoom tween.
    float tweenFrom_ = 1, tweenTo_ = 1, tweenSeconds_ = 0, tweenElapsed_ = 0;
};
