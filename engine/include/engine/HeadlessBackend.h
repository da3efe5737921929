#pragma once
// The backend without a window, for tests (and for running before a desktop
// exists): a fixed frame size, picture sizes from the PNG header, a
// deterministic text measure, the last frame's draw list, a record of the
// audio calls, and input that the test injects.
//
//   eng::HeadlessSession s;                  // backend installed in the Director
//   eng::Director::getInstance()->runWithScene(scene);
//   s.step();                                // one frame of 1/64 s
//   s.backend.tap({200, 120});               // design points; delivered next frame
//   s.step();
//   EXPECT_TRUE(s.backend.drewPictureAt("common/sureItem.png", {250, 80}));
//
// Text measure: each code point below U+0080 is 0.5 x the font size wide, any
// other 1 x; a line is 1 x the font size high; with an area width the text
// wraps there (at code points).
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Backend.h"

namespace eng {

class Node;

struct AudioCall {
    std::string op;  // "preloadMusic", "playMusic", "stopMusic", "pauseMusic", ...
    std::string path;
    bool loop = false;
    float volume = 0;
    unsigned id = 0;  // effects
};

class HeadlessAudio final : public AudioDevice {
public:
    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return playing_ && !paused_; }
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectVolume(float volume) override;
    float effectVolume() const override { return effectVolume_; }

    const std::vector<AudioCall>& calls() const { return calls_; }
    // The calls named `op`, in order.
    std::vector<AudioCall> callsOf(const std::string& op) const;
    const std::string& currentMusic() const { return music_; }
    bool isMusicPaused() const { return paused_; }
    void clear() { calls_.clear(); }

private:
    void record(const char* op, std::string path = {}, bool loop = false, float volume = 0,
                unsigned id = 0);

    std::vector<AudioCall> calls_;
    std::string music_;
    bool playing_ = false, paused_ = false;
    float musicVolume_ = 1, effectVolume_ = 1;
    unsigned nextEffect_ = 0;
};

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(Size framePixels = {800, 480}) : frame_(framePixels) {}

    const char* name() const override { return "headless"; }
    // Keeps the frame size the test chose.
    bool open(const WindowConfig&) override { return true; }
    Size frameSize() const override { return frame_; }
    void setFrameSize(Size pixels) { frame_ = pixels; }

    std::optional<TextureInfo> loadTexture(const std::string& fullPath) override;
    void releaseTexture(TextureId id) override;
    // Textures loaded and not released.
    size_t liveTextures() const { return textures_.size(); }

    Size measureText(const std::string& text, const TextStyle& style) override;
    void render(const DrawList& list, Size designSize) override;
    void pollEvents(std::vector<InputEvent>& out) override;
    void setTextInputActive(bool active) override { textInputActive_ = active; }
    bool isTextInputActive() const { return textInputActive_; }
    AudioDevice& audio() override { return audio_; }
    HeadlessAudio& headlessAudio() { return audio_; }
    // No pixels here.
    bool screenshot(const std::string&) override { return false; }

    // ---- input (delivered at the next frame); points are design points
    void touchDown(Vec2 point);
    void touchMove(Vec2 point);
    void touchUp(Vec2 point);
    void touchCancel(Vec2 point);
    void tap(Vec2 point) { touchDown(point), touchUp(point); }
    void touchDownPixel(Vec2 pixel) { push(InputEvent::Type::TouchBegan, pixel); }
    void touchUpPixel(Vec2 pixel) { push(InputEvent::Type::TouchEnded, pixel); }
    void pressBack() { push(InputEvent::Type::BackReleased, {}); }
    void typeText(const std::string& utf8);
    void pressBackspace() { push(InputEvent::Type::TextBackspace, {}); }
    void pressReturn() { push(InputEvent::Type::TextReturn, {}); }
    void post(InputEvent e) { input_.push_back(std::move(e)); }
    Vec2 pointToPixel(Vec2 point) const;

    // ---- what was drawn in the last frame
    const DrawList& lastFrame() const { return last_; }
    uint64_t framesRendered() const { return frames_; }
    // The first primitive of `node`, or nullptr when it drew nothing (hidden,
    // outside the running scene, or empty).
    const DrawCommand* find(const Node* node) const;
    bool isDrawn(const Node* node) const { return find(node) != nullptr; }
    std::vector<const DrawCommand*> findPicture(const std::string& picture) const;
    // Text primitives whose text holds `part`.
    std::vector<const DrawCommand*> findText(const std::string& part) const;
    // A quad of `picture` centred within `tolerance` points of `center`.
    bool drewPictureAt(const std::string& picture, Vec2 center, float tolerance = 0.5f) const;
    bool drewText(const std::string& part) const { return !findText(part).empty(); }
    // World centre and axis-aligned bounds of a primitive's corners.
    static Vec2 center(const DrawCommand& c);
    static Rect bounds(const DrawCommand& c);
    // One line per primitive, for failure messages.
    std::string describe() const;

private:
    void push(InputEvent::Type type, Vec2 pixel);

    Size frame_;
    std::unordered_map<TextureId, std::string> textures_;
    TextureId nextTexture_ = 0;
    DrawList last_;
    uint64_t frames_ = 0;
    std::vector<InputEvent> input_;
    bool textInputActive_ = false;
    HeadlessAudio audio_;
};

// A headless backend installed in a fresh Director for the life of a scope
// (tests). The destructor resets the Director and drops queued main-thread work.
class HeadlessSession {
public:
    explicit HeadlessSession(Size framePixels = {400, 240});
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // Runs `frames` frames of `dt` seconds each.
    void step(int frames = 1, float dt = 1.0f / 64);
    // Runs frames of `dt` until `seconds` have passed (rounded up to whole frames).
    void advance(float seconds, float dt = 1.0f / 64);

    HeadlessBackend backend;
};

}  // namespace eng
