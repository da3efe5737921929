#pragma once
// The SDL2 window backend: a window and renderer, pictures through SDL2_image,
// TrueType text through SDL2_ttf with a CJK system font found by fontconfig,
// sounds through SDL2_mixer, the mouse as the single touch.
#include <memory>
#include <string>

#include "engine/Backend.h"

namespace eng {

struct DesktopOptions {
    bool softwareRenderer = false;  // skip the hardware renderer
    bool hidden = false;            // draw without showing the window (checks, screenshots)
    // Where OpenGL itself draws in software (no graphics card: Mesa's llvmpipe),
    // SDL's software renderer is used instead, for a fraction of the CPU time;
    // true keeps OpenGL there all the same.
    bool keepSoftwareOpenGl = false;
};

class DesktopBackend final : public Backend {
public:
    explicit DesktopBackend(DesktopOptions options = {});
    ~DesktopBackend() override;
    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;

    const char* name() const override { return "desktop"; }
    bool open(const WindowConfig& config) override;
    Size frameSize() const override;

    std::optional<TextureInfo> loadTexture(const std::string& fullPath) override;
    void releaseTexture(TextureId id) override;
    // Decoded on a few threads; what the frame does not load is dropped after it.
    void prefetchPictures(const std::vector<std::string>& fullPaths) override;

    Size measureText(const std::string& text, const TextStyle& style) override;
    void render(const DrawList& list, Size designSize) override;
    void pollEvents(std::vector<InputEvent>& out) override;
    bool waitEvents(double seconds) override;
    void setTextInputActive(bool active) override;
    AudioDevice& audio() override;
    bool screenshot(const std::string& pngPath) override;

    // The renderer in use ("opengl", "software", ...), empty before open.
    std::string rendererName() const;
    // Frames actually drawn; a frame whose draw list did not change is not redrawn.
    uint64_t framesDrawn() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
