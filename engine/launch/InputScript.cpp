/*
 * Reads a small text script of input steps and plays it against the running program.
 * parseInputScript turns each line into an InputStep or rejects the whole script at the first bad
 * line. InputScriptRunner hooks into the Director's scheduler; each update works on the step at
 * next_, which either finishes, keeps waiting while waited_ grows, or fails and ends the Director.
 * Taps, keys and text are posted as InputEvents and not applied directly, so the runner yields a
 * frame after each of them. ScriptedBackend adds its injected events to those of the backend it
 * wraps.
 */
#include "engine/InputScript.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/WidgetTouch.h"

namespace eng {

namespace {

constexpr const char* kTag = "input";

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// The words of a line up to a comment (a word that begins with '#').
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) {
            ++i;
        }
        // '#' is tested only where a word starts, so "a#1.png" stays one word.
        if (i >= line.size() || line[i] == '#') {
            break;
        }
        const size_t start = i;
        while (i < line.size() && !isSpace(line[i])) {
            ++i;
        }
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// from_chars also reads "inf" and "nan", hence isfinite: an infinite wait would never end. Zero is
// accepted here; the steps that need a positive time test for it themselves.
bool parseSeconds(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out) && out >= 0;
}

// Negative values pass, unlike in parseSeconds.
bool parseCoordinate(std::string_view text, float& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// "5/2" gives {5, 2}. An empty part is an error, so "5/", "/5" and "5//2" all fail. On success out
// has at least one tag; on failure it may hold the tags read so far.
bool parseTags(std::string_view text, std::vector<int>& out) {
    out.clear();
    size_t start = 0;
    while (true) {
        // Without a further slash the part runs to the end of the text, and the loop returns once
        // that part is stored.
        const size_t slash = text.find('/', start);
        const std::string_view part =
            text.substr(start, slash == std::string_view::npos ? slash : slash - start);
        int tag = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), tag);
        if (part.empty() || ec != std::errc() || p != part.data() + part.size()) {
            return false;
        }
        out.push_back(tag);
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

// What follows the step's name on the line, up to a comment, without the
// spaces around it.
std::string restOfLine(std::string_view line, std::string_view name) {
    // name is the first word of the line, so find hits the step's name itself. Spaces inside the
    // text survive: "type  a  b # note" gives "a  b", and "type a#b" keeps its '#'.
    std::string_view rest = line.substr(line.find(name) + name.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '#' && (i == 0 || isSpace(rest[i - 1]))) {
            rest = rest.substr(0, i);
            break;
        }
    }
    while (!rest.empty() && isSpace(rest.front())) {
        rest.remove_prefix(1);
    }
    while (!rest.empty() && isSpace(rest.back())) {
        rest.remove_suffix(1);
    }
    return std::string(rest);
}

// One line's step; an empty `error` and no step for a blank or comment line.
bool parseLine(std::string_view line, int number, InputStep& step, std::string& error) {
    // The words are views into the line; what the step keeps is copied into its own strings, so it
    // outlives the script text.
    const auto w = words(line);
    if (w.empty()) {
        return false;
    }
    step = InputStep{};
    step.line = number;
    const std::string_view name = w[0];
    // Checks the number of words after the name and writes the error itself. The caller must not
    // touch w[1] or w[2] unless this returned true.
    const auto count = [&](size_t least, size_t most, const char* form) {
        if (w.size() - 1 < least || w.size() - 1 > most) {
            error = "\"" + std::string(name) + "\" takes " + form;
            return false;
        }
        return true;
    };
    if (name == "wait-scene") {
        step.kind = InputStep::Kind::WaitScene;
        // Returns at once because the next lines read w[1]. The shorter branches get the same
        // protection from &&.
        if (!count(1, 2, "a scene name and at most a number of seconds")) {
            return false;
        }
        step.text = w[1];
        step.seconds = InputScriptRunner::kDefaultSceneWait;
        // parseSeconds overwrites the default wait only when a third word is there; zero is
        // refused.
        if (w.size() == 3 && !(parseSeconds(w[2], step.seconds) && step.seconds > 0)) {
            error = "bad number of seconds \"" + std::string(w[2]) + "\"";
        }
    } else if (name == "wait") {
        step.kind = InputStep::Kind::Wait;
        if (count(1, 1, "a number of seconds") && !parseSeconds(w[1], step.seconds)) {
            error = "bad number of seconds \"" + std::string(w[1]) + "\"";
        }
    } else if (name == "tap") {
        step.kind = InputStep::Kind::Tap;
        if (count(2, 2, "two numbers, X and Y") &&
            !(parseCoordinate(w[1], step.point.x) && parseCoordinate(w[2], step.point.y))) {
            error = "bad point \"" + std::string(w[1]) + " " + std::string(w[2]) + "\"";
        }
    } else if (name == "tap-tag") {
        step.kind = InputStep::Kind::TapTag;
        if (count(1, 1, "a path of tags such as 5/2") && !parseTags(w[1], step.tags)) {
            error = "bad path of tags \"" + std::string(w[1]) + "\"";
        }
    } else if (name == "wait-tag") {
        step.kind = InputStep::Kind::WaitTag;
        step.seconds = InputScriptRunner::kDefaultSceneWait;
        if (!count(1, 2, "a path of tags and at most a number of seconds")) {
            return false;
        }
        if (!parseTags(w[1], step.tags)) {
            error = "bad path of tags \"" + std::string(w[1]) + "\"";
        } else if (w.size() == 3 && !(parseSeconds(w[2], step.seconds) && step.seconds > 0)) {
            error = "bad number of seconds \"" + std::string(w[2]) + "\"";
        }
    } else if (name == "key") {
        step.kind = InputStep::Kind::KeyBack;
        if (count(1, 1, "a key name (back)") && w[1] != "back") {
            error = "unknown key \"" + std::string(w[1]) + "\" (only back)";
        }
    } else if (name == "type") {
        step.kind = InputStep::Kind::Type;
        step.text = restOfLine(line, name);
        if (step.text.empty()) {
            error = "\"type\" takes the text to type";
        }
    } else if (name == "shot") {
        step.kind = InputStep::Kind::Shot;
        if (count(1, 1, "one file name")) {
            step.text = w[1];
        }
    } else if (name == "quit") {
        step.kind = InputStep::Kind::Quit;
        // The result can be ignored: a surplus word sets error, and error alone decides what
        // parseLine returns.
        count(0, 0, "nothing");
    } else {
        error = "unknown step \"" + std::string(name) + "\"";
    }
    // The source is built by joining the words with single spaces, so "tap  10   20" is logged as
    // "tap 10 20".
    if (error.empty()) {
        // The step as written, without the comment, for the log.
        for (const auto& word : w) {
            step.source += (step.source.empty() ? "" : " ") + std::string(word);
        }
        // Joining words would shrink runs of spaces, so a type step shows the text exactly as it
        // will be typed.
        if (step.kind == InputStep::Kind::Type) {
            step.source = "type " + step.text;
        }
    }
    return error.empty();
}

}  // namespace

// Line numbers start at 1 and count blank and comment lines too, so they match what an editor
// shows. An empty text gives a script with no steps and no error.
InputScript parseInputScript(std::string_view text) {
    InputScript script;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        // Accepts files with CRLF line ends; otherwise the '\r' would stick to the last word and
        // "quit\r" would be unknown.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // For a last line without a newline this is one past the size, which ends the loop.
        start = end + 1;
        ++number;
        InputStep step;
        std::string error;
        if (parseLine(line, number, step, error)) {
            script.steps.push_back(std::move(step));
        } else if (!error.empty()) {
            // A script is played whole or not at all, so the steps already read are dropped.
            script.steps.clear();
            script.error = "line " + std::to_string(number) + ": " + error;
            return script;
        }
    }
    return script;
}

// A file that cannot be opened is reported through error, the same way as a bad line, so callers
// have one thing to test.
InputScript loadInputScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        InputScript script;
        script.error = "cannot read \"" + path + "\"";
        return script;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseInputScript(text.str());
}

// The scene's first child stands for the screen, and the scene itself does when it has no
// children. typeid gives the object's real class, and the demangled name includes its namespaces,
// so a wait-scene step must spell those out too. Without a scene the name is empty.
std::string screenClassName(const Scene* scene) {
    if (scene == nullptr) {
        return {};
    }
    const Node* screen = scene;
    if (!scene->getChildren().empty()) {
        screen = scene->getChildren().front();
    }
    const char* mangled = typeid(*screen).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, so it must be released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

// ---- the runner

InputScriptRunner::InputScriptRunner(std::vector<InputStep> steps, Post post)
    : steps_(std::move(steps)), post_(std::move(post)) {}

// The scheduled function captures this, so it has to be unscheduled before the runner goes away.
InputScriptRunner::~InputScriptRunner() {
    stop();
}

void InputScriptRunner::start() {
    if (started_) {
        return;
    }
    started_ = true;
    // this is also the key under which stop unschedules the update.
    Director::getInstance()->getScheduler().scheduleUpdate([this](float dt) { update(dt); }, this);
}

void InputScriptRunner::stop() {
    if (started_) {
        started_ = false;
        Director::getInstance()->getScheduler().unscheduleUpdate(this);
    }
}

// The focus is looked up when the step begins. A tap that gave a box the focus was posted in an
// earlier frame.
std::string InputScriptRunner::loggedSource(const InputStep& step) {
    // What is typed into a password box never reaches the log.
    const EditBox* box = EditBox::getFocused();
    if (step.kind == InputStep::Kind::Type && box != nullptr &&
        box->getInputFlag() == EditBox::InputFlag::Password) {
        return "type (into a password box: the text is not logged)";
    }
    return step.source;
}

// Ends the Director's run as well; update sees failed_ and leaves the loop.
void InputScriptRunner::fail(const InputStep& step, const std::string& why) {
    failed_ = true;
    logPrint(LogLevel::Error, kTag, "line %d: %s: %s", step.line, step.source.c_str(), why.c_str());
    Director::getInstance()->end();
}

// Walks down from the same node that screenClassName names, one tag per level. For the tags 5/2
// with no child 2, why reads "no node with tag 2 under 5". Null always comes with a reason in why.
const Node* InputScriptRunner::shownNodeAt(const std::vector<int>& tags, std::string& why) {
    const Scene* scene = Director::getInstance()->getRunningScene();
    const Node* node = scene;
    if (scene != nullptr && !scene->getChildren().empty()) {
        node = scene->getChildren().front();
    }
    std::string path;
    for (int tag : tags) {
        const Node* child = node != nullptr ? node->getChildByTag(tag) : nullptr;
        if (child == nullptr) {
            why = "no node with tag " + std::to_string(tag) +
                  (path.empty() ? " on the screen" : " under " + path);
            return nullptr;
        }
        path += (path.empty() ? "" : "/") + std::to_string(tag);
        node = child;
    }
    // A node that is not running counts as hidden too, and so does one with a hidden ancestor.
    if (!isShownInTree(node) || !node->isRunning()) {
        why = "the node is hidden";
        return nullptr;
    }
    return node;
}

// Scripts give points in the view's coordinates, but an InputEvent carries pixels. Began and ended
// share one pixel and are posted in that order, so the touch never moves.
void InputScriptRunner::postTouch(Vec2 point) {
    const Vec2 pixel = Director::getInstance()->getView().pointToPixel(point);
    InputEvent began;
    began.type = InputEvent::Type::TouchBegan;
    began.pixel = pixel;
    InputEvent ended = began;
    ended.type = InputEvent::Type::TouchEnded;
    post_(std::move(began));
    post_(std::move(ended));
}

void InputScriptRunner::update(float dt) {
    // The frame that just passed counts for the step already begun.
    if (begun_) {
        waited_ += dt;
    }
    // Steps that post no input follow one another within a single frame: a finished wait, a shot
    // and the next wait can all happen in one call.
    while (!finished()) {
        const InputStep& step = steps_[next_];
        // Runs once per step, so the log line appears once however many frames the step waits.
        // waited_ starts at 0: "wait 0.5" at 0.2 s a frame sees 0, 0.2, 0.4 and 0.6, and ends on
        // the fourth look.
        if (!begun_) {
            logPrint(LogLevel::Info, kTag, "line %d: %s", step.line, loggedSource(step).c_str());
            begun_ = true;
            waited_ = 0;
        }
        // False from runStep means still waiting or failed; in both cases next_ stays on this
        // step.
        if (!runStep(step) || failed_) {
            return;
        }
        ++next_;
        begun_ = false;
        switch (step.kind) {
            case InputStep::Kind::Tap:
            case InputStep::Kind::TapTag:
            case InputStep::Kind::KeyBack:
            case InputStep::Kind::Type:
            case InputStep::Kind::Quit:
                // The next step sees what this input did: it runs after the
                // next frame has delivered it.
                return;
            default:
                break;
        }
    }
}

// Returns true when the step is done. It is called again each frame for a waiting step, so a
// branch that returns false without failing must have no side effects.
bool InputScriptRunner::runStep(const InputStep& step) {
    Director* director = Director::getInstance();
    switch (step.kind) {
        case InputStep::Kind::WaitScene: {
            // Tested before the time limit, so a screen that turns up in the very frame the time
            // runs out still counts.
            if (screenClassName(director->getRunningScene()) == step.text) {
                return true;
            }
            if (waited_ >= step.seconds) {
                const std::string now = screenClassName(director->getRunningScene());
                fail(step, "the screen is still " + (now.empty() ? "none" : now));
            }
            return false;
        }
        case InputStep::Kind::Wait:
            return waited_ >= step.seconds;
        case InputStep::Kind::Tap:
            postTouch(step.point);
            return true;
        case InputStep::Kind::TapTag: {
            std::string why;
            const Node* node = shownNodeAt(step.tags, why);
            if (node == nullptr) {
                fail(step, why);
                return false;
            }
            // Taps the middle of the box in world coordinates: a box from x 100 to 200 is hit at
            // 150. A widget lying over that point may get the touch instead.
            const Rect box = node->getBoundingBoxInWorld();
            postTouch({box.midX(), box.midY()});
            return true;
        }
        case InputStep::Kind::WaitTag: {
            std::string why;
            // Looked up afresh each frame, so the reason given at the time limit is the latest
            // one.
            if (shownNodeAt(step.tags, why) != nullptr) {
                return true;
            }
            if (waited_ >= step.seconds) {
                fail(step, why);
            }
            return false;
        }
        case InputStep::Kind::KeyBack: {
            InputEvent back;
            back.type = InputEvent::Type::BackReleased;
            post_(std::move(back));
            return true;
        }
        case InputStep::Kind::Type: {
            // The text is sent as an event with no receiver named, so a step without a focused box
            // fails here and does not vanish silently.
            if (EditBox::getFocused() == nullptr) {
                fail(step, "no text box has the focus");
                return false;
            }
            InputEvent typed;
            typed.type = InputEvent::Type::TextInput;
            typed.text = step.text;
            post_(std::move(typed));
            return true;
        }
        case InputStep::Kind::Shot:
            // A missing backend and a failed screenshot end the script in the same way.
            if (!director->getBackend() || !director->getBackend()->screenshot(step.text)) {
                fail(step, "the screen could not be written (a window is needed, not --headless)");
                return false;
            }
            return true;
        case InputStep::Kind::Quit:
            director->end();
            return true;
    }
    return true;
}

// ---- the backend

void ScriptedBackend::pollEvents(std::vector<InputEvent>& out) {
    // The wrapped backend's events come first, then the injected ones in the order they were
    // added. The list must be cleared, or the moved-from events would be delivered again on the
    // next poll.
    inner_.pollEvents(out);
    for (InputEvent& e : injected_) {
        out.push_back(std::move(e));
    }
    injected_.clear();
}

}  // namespace eng
