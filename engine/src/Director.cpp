/*
 * Runs the frame loop and the scene stack, converts between screen pixels and design points, and
 * starts the application. Application::run opens the backend, launches the application and calls
 * mainLoop until the Director has ended. Scene calls only change the stack and note the next
 * scene; mainLoop makes the switch once actions and scheduled work have run. In the same way end()
 * just sets a flag, and purge takes the running scene down late in the frame.
 */
#include "engine/Director.h"

#include "engine/EditBox.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Sprite.h"

namespace eng {

// ---- View

void View::setDesignResolutionSize(float width, float height) {
    // Both sizes become divisors in the scale, so zero and negative values are ignored.
    if (width > 0 && height > 0)
        designSize_ = {width, height};
}

float View::getScaleX() const {
    return frameSize_.width > 0 ? frameSize_.width / designSize_.width : 1;
}

float View::getScaleY() const {
    return frameSize_.height > 0 ? frameSize_.height / designSize_.height : 1;
}

// Pixels count down from the top and points up from the bottom. With a 1920x1080 frame and a
// 960x540 design the scale is 2, so pixel (200, 100) becomes point (100, 490).
Vec2 View::pixelToPoint(Vec2 pixel) const {
    return {pixel.x / getScaleX(), designSize_.height - pixel.y / getScaleY()};
}

Vec2 View::pointToPixel(Vec2 point) const {
    return {point.x * getScaleX(), (designSize_.height - point.y) * getScaleY()};
}

// ---- Director

Director* Director::getInstance() {
    // Never destroyed: nodes freed at exit still reach the scheduler through it.
    static auto* director = new Director();
    return director;
}

void Director::setBackend(Backend* backend) {
    backend_ = backend;
    if (backend_)
        view_.setFrameSize(backend_->frameSize());
}

void Director::runWithScene(Scene* scene) {
    if (!stack_.empty()) {
        logPrint(LogLevel::Warn, "engine", "runWithScene: a scene already runs; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene)
        return;
    if (stack_.empty()) {
        pushScene(scene);
        return;
    }
    // Only the top of the stack changes. The old scene stays alive through running_ until
    // applyNextScene lets it leave; of several replacements in one frame, only the last is
    // entered.
    stack_.back() = scene;
    next_ = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene)
        return;
    stack_.emplace_back(scene);
    next_ = scene;
}

void Director::popScene() {
    if (stack_.empty())
        return;
    stack_.pop_back();
    // Popping the last scene ends the run instead of leaving an empty stage.
    if (stack_.empty()) {
        end();
        return;
    }
    next_ = stack_.back();
}

void Director::end() {
    ending_ = true;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0)
        interval_ = seconds;
}

// Stops updates and drawing only. mainLoop goes on delivering input, so an event can start the
// animation again.
void Director::stopAnimation() {
    animating_ = false;
}
void Director::startAnimation() {
    animating_ = true;
}

void Director::applyNextScene() {
    // next_ is emptied before any callback runs, so a scene change requested in onExit or onEnter
    // is kept for the next frame.
    RefPtr<Scene> next = std::move(next_);
    next_ = nullptr;
    if (next == running_)
        return;  // pushed over and popped again within one frame: it never left
    if (running_) {
        RefPtr<Scene> old = running_;
        old->onExit();
        // A scene still on the stack comes back later with its timers and actions.
        if (std::find(stack_.begin(), stack_.end(), old) == stack_.end())
            old->cleanup();
    }
    running_ = next;
    running_->onEnter();
}

void Director::deliverInput() {
    if (!backend_)
        return;
    input_.clear();
    backend_->pollEvents(input_);
    for (const InputEvent& e : input_) {
        // Converted per event, so a resize earlier in the batch already applies to the touches
        // after it.
        Vec2 p = view_.pixelToPoint(e.pixel);
        switch (e.type) {
            case InputEvent::Type::TouchBegan:
                // A touch outside the focused text box ends its editing before
                // anything else hears the touch, as the phone's keyboard does.
                if (dispatcher_.isEnabled())
                    EditBox::touchBeganAt(p);
                dispatcher_.touchBegan(0, p);
                break;
            case InputEvent::Type::TouchMoved:
                dispatcher_.touchMoved(0, p);
                break;
            case InputEvent::Type::TouchEnded:
                dispatcher_.touchEnded(0, p);
                break;
            case InputEvent::Type::TouchCancelled:
                dispatcher_.touchCancelled(0, p);
                break;
            case InputEvent::Type::BackReleased:
                dispatcher_.keyReleased(KeyCode::Back);
                break;
            case InputEvent::Type::TextInput:
            case InputEvent::Type::TextEditing:
            case InputEvent::Type::TextBackspace:
            case InputEvent::Type::TextReturn:
                if (textInput_)
                    textInput_(e);
                break;
            case InputEvent::Type::EnterBackground:
                if (Application* app = Application::getInstance())
                    app->applicationDidEnterBackground();
                break;
            case InputEvent::Type::EnterForeground:
                if (Application* app = Application::getInstance())
                    app->applicationWillEnterForeground();
                break;
            case InputEvent::Type::Resized:
                view_.setFrameSize({e.pixel.x, e.pixel.y});
                break;
            case InputEvent::Type::Quit:
                end();
                break;
        }
    }
}

void Director::mainLoop(float dt) {
    if (ended_)
        return;
    dt_ = dt;
    deliverInput();
    // Tested after the input, so a Quit event skips this frame's updates and drawing. An end()
    // called during the updates still lets the frame be drawn.
    if (animating_ && !ending_) {
        MainThreadQueue::instance().drain();
        actions_.update(dt);
        scheduler_.update(dt);
        // Switching before the draw list is built means the new scene is drawn in this same frame.
        if (next_)
            applyNextScene();
        drawList_.clear();
        if (running_)
            running_->visit(drawList_, Affine{}, 255);
        if (backend_)
            backend_->render(drawList_, view_.getDesignResolutionSize());
        ++frames_;
    }
    if (ending_)
        purge();
    // Drained last, when the frame's callbacks and drawing are done, and also while the animation
    // is stopped.
    AutoreleasePool::instance().drain();
}

void Director::purge() {
    // The scenes leave the way a replaced scene does.
    next_ = nullptr;
    // The local reference keeps the scene alive through both callbacks.
    if (RefPtr<Scene> old = running_) {
        old->onExit();
        old->cleanup();
    }
    running_ = nullptr;
    stack_.clear();
    ending_ = false;
    ended_ = true;
}

// Returns the Director to its starting state but keeps the backend. The design resolution goes
// back to its default, so it has to be set again.
void Director::reset() {
    purge();
    scheduler_.unscheduleAll();
    actions_.removeAllActions();
    dispatcher_.removeAllListeners();
    dispatcher_.setEnabled(true);
    SpriteFrameCache::instance().removeAllSpriteFrames();
    AutoreleasePool::instance().drain();
    TextureCache::instance().removeAllTextures();
    textInput_ = {};
    // purge has just set this; left true, it would make mainLoop return at once.
    ended_ = false;
    animating_ = true;
    interval_ = 1.0 / 60;
    frames_ = 0;
    dt_ = 0;
    contentScale_ = 1;
    drawList_.clear();
    view_ = View();
    if (backend_)
        view_.setFrameSize(backend_->frameSize());
}

// ---- Application

namespace {
Application* theApplication = nullptr;
}

Application::Application() {
    theApplication = this;
}

Application::~Application() {
    // A newer Application may have registered itself since, and its entry must stay.
    if (theApplication == this)
        theApplication = nullptr;
}

Application* Application::getInstance() {
    return theApplication;
}

int Application::run(Backend& backend, const RunOptions& options) {
    Director* d = Director::getInstance();
    if (!backend.open(options.window)) {
        logPrint(LogLevel::Error, "engine", "the %s backend cannot open", backend.name());
        return 1;
    }
    // setBackend reads the frame size at once, so the window is opened before it.
    d->setBackend(&backend);
    if (!applicationDidFinishLaunching()) {
        logPrint(LogLevel::Error, "engine", "the application did not launch");
        return 1;
    }
    double last = nowSeconds();
    bool wasAnimating = d->isAnimating();
    uint64_t frames = 0;
    while (!d->isEnded()) {
        double now = nowSeconds();
        // Coming back from a stop (background): the pause is no frame time.
        float dt = wasAnimating ? float(now - last) : 0.0f;
        last = now;
        d->mainLoop(dt);
        wasAnimating = d->isAnimating();
        // Zero means no limit. Every pass counts, including those with the animation stopped.
        if (options.frames && ++frames >= options.frames)
            break;
        // What the frame's work left of the interval: at 1/60 s, 5 ms of work leaves about 11.7
        // ms. A late frame gives a negative wait, and the next one starts at once.
        double wait = now + d->getAnimationInterval() - nowSeconds();
        // The sleep is the fallback for a backend whose waitEvents returns false.
        if (wait > 0 && !backend.waitEvents(wait))
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    if (!options.screenshotPath.empty() && !backend.screenshot(options.screenshotPath))
        logPrint(LogLevel::Error, "engine", "screenshot \"%s\" could not be written",
                 options.screenshotPath.c_str());
    return 0;
}

}  // namespace eng
