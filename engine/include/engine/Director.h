#pragma once
// The director: the backend the client runs on, the view (frame and design
// area), the scene stack and the frame loop.
//
//   auto* d = eng::Director::getInstance();
//   d->setBackend(&backend);                 // before anything is drawn
//   d->getView().setDesignResolutionSize(400, 240);
//   d->runWithScene(Loading::createScene());
//   d->replaceScene(ModeScene::createScene());
//   eng::Size vs = d->getVisibleSize();
//   d->getEventDispatcher().setEnabled(false);   // all input off
//   d->end();
//
// A scene change takes effect in the current or next frame, after the timers
// and actions (the old scene leaves and is cleaned up, the new one enters and
// is drawn). Tests drive mainLoop(dt) themselves; Application::run paces it in
// real time. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Backend.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/Types.h"

namespace eng {

// The design area stretched over the frame (exact fit: both directions, no
// borders, aspect not kept).
class View {
public:
    Size getFrameSize() const { return frameSize_; }
    void setFrameSize(Size pixels) { frameSize_ = pixels; }
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return designSize_; }
    // With exact fit the whole design area is visible.
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    Size getVisibleSize() const { return designSize_; }
    Rect getVisibleRect() const { return {0, 0, designSize_.width, designSize_.height}; }
    float getScaleX() const;
    float getScaleY() const;
    // Window pixels (origin top-left) to design points (origin bottom-left).
    Vec2 pixelToPoint(Vec2 pixel) const;
    Vec2 pointToPixel(Vec2 point) const;

private:
    Size frameSize_{400, 240};
    Size designSize_{400, 240};
};

class Director {
public:
    static Director* getInstance();

    // The backend draws, loads pictures, measures text, plays sounds and
    // delivers input. The caller keeps it alive while it is set.
    void setBackend(Backend* backend);
    Backend* getBackend() const { return backend_; }

    View& getView() { return view_; }
    const View& getView() const { return view_; }
    Size getWinSize() const { return view_.getDesignResolutionSize(); }
    Size getVisibleSize() const { return view_.getVisibleSize(); }
    Vec2 getVisibleOrigin() const { return view_.getVisibleOrigin(); }
    // Texture pixels per design point (2 for the 800 x 480 pictures).
    void setContentScaleFactor(float factor) { contentScale_ = factor > 0 ? factor : 1; }
    float getContentScaleFactor() const { return contentScale_; }

    // ---- scenes
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Back to the scene below; popping the last scene ends the application.
    void popScene();
    // Ends the application at the end of this frame: the scenes leave, the
    // run loop stops.
    void end();
    bool isEnded() const { return ended_; }
    Scene* getRunningScene() const { return running_.get(); }
    size_t getSceneCount() const { return stack_.size(); }

    // ---- frame loop
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    // While stopped, frames only deliver the life-cycle input (foreground,
    // quit); timers, actions, posted functions and drawing wait.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void setDisplayStats(bool) {}
    // One frame: input, main-thread queue, timers, actions, scene change,
    // drawing, autorelease pool.
    void mainLoop(float dt);
    uint64_t getTotalFrames() const { return frames_; }
    float getDeltaTime() const { return dt_; }
    // What the last frame drew.
    const DrawList& getDrawList() const { return drawList_; }

    // Receives the text-input events (TextInput, TextEditing, TextBackspace,
    // TextReturn) for the text box that has focus; {} to stop.
    using TextInputHandler = std::function<void(const InputEvent&)>;
    void setTextInputHandler(TextInputHandler handler) { textInput_ = std::move(handler); }

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return dispatcher_; }

    // Tests: ends the scenes and clears timers, actions, listeners, caches and
    // the pool, leaving a fresh director (the backend stays set).
    void reset();

private:
    Director() = default;
    void deliverInput();
    void applyNextScene();
    void purge();

    Backend* backend_ = nullptr;
    View view_;
    float contentScale_ = 1;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher dispatcher_;
    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    bool ending_ = false;
    bool ended_ = false;
    bool animating_ = true;
    double interval_ = 1.0 / 60;
    uint64_t frames_ = 0;
    float dt_ = 0;
    DrawList drawList_;
    std::vector<InputEvent> input_;
    TextInputHandler textInput_;
};

// The client's entry into the life cycle. Derive, construct one, call run().
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    struct RunOptions {
        WindowConfig window;
        // Stop after this many frames (0: until the application ends).
        uint64_t frames = 0;
        // After the last frame, write the screen to this PNG (empty: none).
        std::string screenshotPath;
    };
    // Opens the backend, launches, and runs frames paced to the frame interval
    // by the process clock until the application ends. Returns the exit code.
    int run(Backend& backend, const RunOptions& options);
};

}  // namespace eng
