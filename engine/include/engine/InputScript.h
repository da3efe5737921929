#pragma once
// Scripted input: a plain script, one step a line, that drives the client as
// a player would (`kovi --input FILE`, headless or in a window).
//
//   wait-scene NAME [SECONDS]   until the running screen's class is NAME (30 s)
//   wait-tag T1/T2/... [SECONDS]  until the node at that path is shown (30 s)
//   wait SECONDS
//   tap X Y                     design points, origin bottom-left
//   tap-tag T1/T2/...           the centre of the node at that path of tags
//                               from the running screen (the scene's first child)
//   key back
//   type TEXT                   the rest of the line, into the focused text box
//   shot FILE.png
//   quit
//   # a comment (a '#' that begins a word, to the end of the line)
//
// The steps run on the main thread between frames, each input step in a frame
// of its own, so the next step sees what the input did. Taps, the back key
// and typed text go through the backend's input, the same way as the mouse and
// the keyboard. A step that cannot be done (a screen or node that does not
// come, a missing or hidden node, no focused text box, a shot not written) logs one
// line naming it and ends the run with status 3; `quit` ends it with status 0.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Backend.h"
#include "engine/Types.h"

namespace eng {

class Node;
class Scene;

struct InputStep {
    enum class Kind { WaitScene, WaitTag, Wait, Tap, TapTag, KeyBack, Type, Shot, Quit };
    Kind kind = Kind::Quit;
    int line = 0;           // in the script, from 1
    std::string source;     // the step as written, for the log
    std::string text;       // WaitScene: the class; Type: the text; Shot: the file
    double seconds = 0;     // Wait, WaitScene
    Vec2 point;             // Tap
    std::vector<int> tags;  // TapTag, WaitTag
};

struct InputScript {
    std::vector<InputStep> steps;
    std::string error;  // "line N: what is wrong"; empty when the script is good
};

InputScript parseInputScript(std::string_view text);
// Reads and parses FILE; an unreadable file is an error too.
InputScript loadInputScript(const std::string& path);

// The class of the running screen (the scene's first child, else the scene),
// as the "scene:" log line and `wait-scene` name it.
std::string screenClassName(const Scene* scene);

// Runs the steps, one frame at a time. `post` delivers an input event to the
// backend (window pixels, as the backend's own events).
class InputScriptRunner {
public:
    static constexpr double kDefaultSceneWait = 30;
    static constexpr int kFailedStatus = 3;

    using Post = std::function<void(InputEvent)>;
    InputScriptRunner(std::vector<InputStep> steps, Post post);
    ~InputScriptRunner();
    InputScriptRunner(const InputScriptRunner&) = delete;
    InputScriptRunner& operator=(const InputScriptRunner&) = delete;

    // Runs update(dt) each frame from the Director's scheduler until stopped.
    void start();
    void stop();
    // One frame: `dt` seconds have passed since the last.
    void update(float dt);

    bool finished() const { return next_ >= steps_.size() || failed_; }
    bool failed() const { return failed_; }
    // 3 when a step failed, else 0.
    int exitStatus() const { return failed_ ? kFailedStatus : 0; }
    // The step that runs or waits now; nullptr once all have run.
    const InputStep* current() const { return finished() ? nullptr : &steps_[next_]; }

private:
    // True when the step is done and the next may run in this frame.
    bool runStep(const InputStep& step);
    void fail(const InputStep& step, const std::string& why);
    // The step as the log shows it: a `type` into a password box without its text.
    static std::string loggedSource(const InputStep& step);
    // The shown node at the path of tags from the running screen, or nullptr
    // with the reason.
    static const Node* shownNodeAt(const std::vector<int>& tags, std::string& why);
    void postTouch(Vec2 point);

    std::vector<InputStep> steps_;
    Post post_;
    size_t next_ = 0;
    double waited_ = 0;   // in the current step
    bool begun_ = false;  // the current step has logged its line
    bool failed_ = false;
    bool started_ = false;
};

// A backend that adds scripted events to another backend's own input.
class ScriptedBackend final : public Backend {
public:
    explicit ScriptedBackend(Backend& inner) : inner_(inner) {}

    void inject(InputEvent event) { injected_.push_back(std::move(event)); }
    Backend& inner() { return inner_; }

    const char* name() const override { return inner_.name(); }
    bool open(const WindowConfig& config) override { return inner_.open(config); }
    Size frameSize() const override { return inner_.frameSize(); }
    std::optional<TextureInfo> loadTexture(const std::string& fullPath) override {
        return inner_.loadTexture(fullPath);
    }
    void releaseTexture(TextureId id) override { inner_.releaseTexture(id); }
    Size measureText(const std::string& text, const TextStyle& style) override {
        return inner_.measureText(text, style);
    }
    void render(const DrawList& list, Size designSize) override { inner_.render(list, designSize); }
    void pollEvents(std::vector<InputEvent>& out) override;
    bool waitEvents(double seconds) override { return inner_.waitEvents(seconds); }
    void setTextInputActive(bool active) override { inner_.setTextInputActive(active); }
    AudioDevice& audio() override { return inner_.audio(); }
    bool screenshot(const std::string& pngPath) override { return inner_.screenshot(pngPath); }

private:
    Backend& inner_;
    std::vector<InputEvent> injected_;
};

}  // namespace eng
