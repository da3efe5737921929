#pragma once
// The small interface between the engine and what shows, sounds and feels the
// client: the headless backend (tests; records what would be drawn and played)
// and the desktop backend (an SDL2 window). The scene graph turns itself into a
// DrawList of primitives in design points each frame; the backend only maps
// design points to pixels and draws them, so both backends place things alike.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace eng {

using TextureId = uint32_t;  // 0 is "no texture"

struct TextureInfo {
    TextureId id = 0;
    int width = 0;   // pixels
    int height = 0;  // pixels
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TextStyle {
    std::string fontFile;  // as the screen names it; the backend falls back to a CJK system font
    float fontSize = 12;   // design points
    Size area;             // 0 x 0: one line as wide as the text; width > 0: wrap at that width
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
};

enum class DrawKind { Quad, Text, FilledRect, Line, PushClip, PopClip };

// One primitive in world design points (origin bottom-left, y up).
struct DrawCommand {
    DrawKind kind = DrawKind::Quad;
    const void* node = nullptr;  // the node that drew it (tests look it up)
    // Quad: a textured quadrilateral. corners: bottom-left, bottom-right,
    // top-right, top-left of `source` after the node's world transform.
    std::string picture;  // texture path, for tests and logs
    TextureId texture = 0;
    Rect source;  // texture pixels, origin top-left
    Vec2 corners[4];
    Color4B color;  // tint with opacity folded into alpha
    // Text: the label's text laid out in `style.area` (or its measured size)
    // with corners as for a quad.
    std::string text;
    TextStyle style;
    // FilledRect uses corners and color; Line uses corners[0..1], color, lineWidth.
    float lineWidth = 1;
    // PushClip: an axis-aligned world rectangle that clips until the matching PopClip.
    Rect clip;
};

using DrawList = std::vector<DrawCommand>;

struct InputEvent {
    enum class Type {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        BackReleased,  // Escape or the window's back button, on release
        TextInput,     // committed text (UTF-8)
        TextEditing,   // IME composition (UTF-8), may be empty
        TextBackspace,
        TextReturn,
        EnterBackground,  // window minimised
        EnterForeground,  // window restored
        Resized,          // new frame size in `pixel`
        Quit,             // window closed
    };
    Type type = Type::Quit;
    Vec2 pixel;  // window pixels, origin top-left
    std::string text;
};

// Sounds: the headless backend records the calls, the desktop one plays them.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void preloadMusic(const std::string& path) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;  // 0..1
    virtual float musicVolume() const = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    // Returns an id for stopEffect; 0 when nothing could play.
    virtual unsigned playEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectVolume(float volume) = 0;  // 0..1
    virtual float effectVolume() const = 0;
};

struct WindowConfig {
    std::string title = "Kovi";
    int width = 800;  // frame size, pixels
    int height = 480;
    bool resizable = true;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* name() const = 0;
    // Opens the window (headless: remembers the frame size). False when it cannot.
    virtual bool open(const WindowConfig& config) = 0;
    // Frame size in pixels.
    virtual Size frameSize() const = 0;

    // Loads a picture by full file path. nullopt when it cannot be read.
    virtual std::optional<TextureInfo> loadTexture(const std::string& fullPath) = 0;
    virtual void releaseTexture(TextureId id) = 0;
    // Reads these pictures (full paths) ahead, side by side where it can, so
    // that loading them one by one after costs little. A hint only.
    virtual void prefetchPictures(const std::vector<std::string>& fullPaths) { (void)fullPaths; }

    // Size in design points of `text` laid out with `style`.
    virtual Size measureText(const std::string& text, const TextStyle& style) = 0;

    // Draws one frame. `designSize` is the design area (400 x 240) that is
    // stretched over the whole frame (exact fit).
    virtual void render(const DrawList& list, Size designSize) = 0;

    // Appends the input that arrived since the last call.
    virtual void pollEvents(std::vector<InputEvent>& out) = 0;

    // Blocks until input arrives or `seconds` have passed, whichever is first.
    // A real-time frame loop calls it for the rest of each frame interval so an
    // idle client does not spin. False: this backend cannot wait, and the loop
    // sleeps the interval itself.
    virtual bool waitEvents(double seconds) {
        (void)seconds;
        return false;
    }

    // Starts or stops delivering TextInput/TextEditing events (a text box has focus).
    virtual void setTextInputActive(bool active) = 0;

    virtual AudioDevice& audio() = 0;

    // Writes the last rendered frame as a PNG. False when the backend cannot.
    virtual bool screenshot(const std::string& pngPath) = 0;
};

}  // namespace eng
