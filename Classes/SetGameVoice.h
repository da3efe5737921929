#pragma once
// The sound-settings dialog: music and effect volume sliders (0 to 100) and a
// toggle that switches all sound off or on. Changes are heard at once; confirm
// stores them, cancel and close restore the volumes held when it opened.
#include "engine/Node.h"

namespace eng {
class MenuItem;
class MenuItemToggle;
class Slider;
}  // namespace eng

class SetGameVoice : public eng::Layer {
public:
    static SetGameVoice* create();
    void onEnter() override;

    void createControlSilder();
    void valueChanged(eng::Slider* sender);
    void voiceStaticChanged(eng::MenuItem* sender);
    void confirmMenuCallBack();
    void cancelMenuCallBack();
    void closeMenuCallBack();

    // Every screen that starts sets the volumes from the stored settings:
    // 0.5 while nothing was ever saved, else (stored value - 1) / 100 within 0 to 1.
    static void applyStoredVolumes();

    static constexpr int kBoxTag = 93;
    static constexpr int kToggleMenuTag = 94;
    static constexpr int kToggleTag = 95;
    static constexpr int kMusicSliderTag = 91;
    static constexpr int kEffectSliderTag = 92;

private:
    void build();

    int muted_ = 0;
    eng::Slider* music_ = nullptr;  // children of the box
    eng::Slider* effect_ = nullptr;
    eng::MenuItemToggle* toggle_ = nullptr;
    float musicAtOpen_ = 0, effectAtOpen_ = 0;
    float musicToRestore_ = 0, effectToRestore_ = 0;
    bool built_ = false;
};
