/*
 * Builds a pop-up box with two sliders and an on/off toggle, and keeps the three in step with the
 * audio engine. A slider movement goes through valueChanged, which sets the live volumes and
 * derives the toggle's state. A toggle tap goes through voiceStaticChanged, which moves the
 * sliders and so ends up in valueChanged too. The settings store is read once while the controls
 * are built and written only on confirm. SingleClass carries the slider pair from before a
 * switch-off, so a dialog opened later can still restore it.
 */
#include "SetGameVoice.h"

#include "ShellText.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Audio.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/SettingsStore.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"

namespace {

void addPicture(eng::Node* box, const char* file, float x, float y) {
    auto* s = eng::Sprite::create(file);
    s->setPosition(x, y);
    box->addChild(s);
}

}  // namespace

SetGameVoice* SetGameVoice::create() {
    return eng::createObject<SetGameVoice>();
}

void SetGameVoice::applyStoredVolumes() {
    shell::applyStoredVolumes();
}

void SetGameVoice::onEnter() {
    eng::Layer::onEnter();
    // Entering again, for example after being taken off the scene and added back, must not build a
    // second box.
    if (!built_) {
        built_ = true;
        build();
    }
}

void SetGameVoice::build() {
    auto* box = eng::Sprite::create("common/popBox.png");
    box->setPosition(VisibleRect::center());
    addChild(box, 1, kBoxTag);
    const eng::Size size = box->getContentSize();
    const float W = size.width, H = size.height;

    addPicture(box, "SetGameVoice/gameVoiceTitle.png", W / 2, H / 12 * 11 + 2);
    addPicture(box, "SetGameVoice/adjustMusic.png", W / 16 * 3, H / 16 * 11);
    addPicture(box, "SetGameVoice/Room_SliderMin0.png", W / 16 * 5, H / 16 * 11);
    addPicture(box, "SetGameVoice/Room_SliderMax0.png", W / 16 * 14, H / 16 * 11);
    addPicture(box, "SetGameVoice/adjustSoundEffect.png", W / 16 * 3, H / 16 * 9);
    addPicture(box, "SetGameVoice/Room_SliderMin0.png", W / 16 * 5, H / 16 * 9);
    addPicture(box, "SetGameVoice/Room_SliderMax0.png", W / 16 * 14, H / 16 * 9);

    auto* confirm = eng::MenuItemImage::create("common/sureItem.png", "common/sureItem-1.png",
                                               [this](eng::MenuItem*) { confirmMenuCallBack(); });
    confirm->setPosition(W / 4, H / 5);
    auto* cancel = eng::MenuItemImage::create("common/cancelItem.png", "common/cancelItem-1.png",
                                              [this](eng::MenuItem*) { cancelMenuCallBack(); });
    cancel->setPosition(W / 4 * 3, H / 5);
    auto* close = eng::MenuItemImage::create("common/close.png", "common/close-1.png",
                                             [this](eng::MenuItem*) { closeMenuCallBack(); });
    close->setPosition(W - 8, H - 22);
    auto* menu = eng::Menu::create({confirm, cancel, close});
    menu->setPosition(0, 0);
    box->addChild(menu, 2);

    // The screen underneath must not react while the dialog is open.
    shell::swallowTouches(this);

    // Needs the box to be attached already, because it looks the box up by kBoxTag among this
    // layer's children.
    createControlSilder();
}

void SetGameVoice::createControlSilder() {
    auto* box = getChildByTag(kBoxTag);
    const eng::Size size = box->getContentSize();
    const float W = size.width, H = size.height;
    auto& store = eng::SettingsStore::instance();
    const int voice = store.getInt("VoiceSwitch");
    const double musicValue = store.getDouble("MusicValue");
    const double effectValue = store.getDouble("EffectValue");
    SingleClass* single = SingleClass::singleClass();

    auto* on =
        eng::MenuItemImage::create("SetGameVoice/voiceOpen.png", "SetGameVoice/voiceOpen.png");
    auto* off =
        eng::MenuItemImage::create("SetGameVoice/voiceClose.png", "SetGameVoice/voiceClose.png");
    toggle_ =
        eng::MenuItemToggle::create([this](eng::MenuItem* s) { voiceStaticChanged(s); }, {on, off});
    toggle_->setTag(kToggleTag);
    toggle_->setPosition(W / 2, H / 8 * 3);
    auto* toggleMenu = eng::Menu::create({toggle_});
    toggleMenu->setPosition(0, 0);
    box->addChild(toggleMenu, 2, kToggleMenuTag);

    // VoiceSwitch is 2 for sound off, 1 for sound on and 0 for never saved. When off, the sliders
    // stand at zero, so the levels to return to come from SingleClass. When on, they are the
    // stored values less one. With nothing saved, both are 50.
    if (voice == 2) {
        musicToRestore_ = single->savedMusicSlider;
        effectToRestore_ = single->savedEffectSlider;
        toggle_->setSelectedIndex(1);
    } else if (voice == 1) {
        musicToRestore_ = float(musicValue - 1);
        effectToRestore_ = float(effectValue - 1);
        toggle_->setSelectedIndex(0);
    } else {
        musicToRestore_ = effectToRestore_ = 50;
        toggle_->setSelectedIndex(0);
    }

    // The range 0 to 100 is what lets valueChanged divide by 100 and hand the audio engine a
    // volume from 0 to 1. The lambda captures locals by reference and is used only inside this
    // method.
    auto makeSlider = [&](int tag, float y) {
        auto* s = eng::Slider::create("SetGameVoice/transparent.png", "SetGameVoice/colorful.png",
                                      "SetGameVoice/voiceMenuItem.png");
        s->setMinimumValue(0);
        s->setMaximumValue(100);
        s->setPosition(W / 12 * 7, y);
        box->addChild(s, 2, tag);
        return s;
    };
    music_ = makeSlider(kMusicSliderTag, H / 16 * 11);
    effect_ = makeSlider(kEffectSliderTag, H / 16 * 9);
    // The handlers go on after both pointers are set, since valueChanged reads both sliders
    // whichever one moved.
    music_->setValueChangedHandler([this](eng::Slider* s) { valueChanged(s); });
    effect_->setValueChangedHandler([this](eng::Slider* s) { valueChanged(s); });

    // Stored values are slider positions plus one, so 0 can mean "nothing saved" while 1 means a
    // slider at zero. A MusicValue of 81 opens the slider at 80. These two fields are also what
    // cancel goes back to.
    if (musicValue == 0 && effectValue == 0) {
        musicAtOpen_ = effectAtOpen_ = 50;
    } else {
        musicAtOpen_ = float(musicValue - 1);
        effectAtOpen_ = float(effectValue - 1);
    }
    // Setting a slider calls valueChanged, so volumes and toggle follow at once.
    music_->setValue(musicAtOpen_);
    effect_->setValue(effectAtOpen_);
}

void SetGameVoice::valueChanged(eng::Slider* /*sender*/) {
    // Does nothing until createControlSilder has made both sliders.
    if (!music_ || !effect_) {
        return;
    }
    const float a = music_->getValue();
    const float b = effect_->getValue();
    eng::Audio::instance().setBackgroundMusicVolume(a / 100);
    eng::Audio::instance().setEffectsVolume(b / 100);
    // Sound counts as off only when both sliders are at zero. With music 0 and effects 30, muted_
    // stays 0 and the toggle shows "on".
    muted_ = (a == 0 && b == 0) ? 1 : 0;
    toggle_->setSelectedIndex(unsigned(muted_));
}

void SetGameVoice::voiceStaticChanged(eng::MenuItem* /*sender*/) {
    // The toggle already holds its new index here: 1 is the "off" picture, 0 the "on" picture.
    if (toggle_->getSelectedIndex() == 1) {
        muted_ = 1;
        // The levels must be read before the sliders are zeroed, or there would be nothing to come
        // back to. The copy in SingleClass outlives this dialog.
        musicToRestore_ = music_->getValue();
        effectToRestore_ = effect_->getValue();
        SingleClass::singleClass()->savedMusicSlider = musicToRestore_;
        SingleClass::singleClass()->savedEffectSlider = effectToRestore_;
        // These two calls pass through valueChanged one after the other. From 70 and 40, the first
        // leaves 0 and 40, which sets muted_ back to 0 and the toggle to "on"; the second leaves 0
        // and 0, which restores both to "off".
        music_->setValue(0);
        effect_->setValue(0);
    } else {
        muted_ = 0;
        music_->setValue(musicToRestore_);
        effect_->setValue(effectToRestore_);
    }
}

void SetGameVoice::confirmMenuCallBack() {
    auto& store = eng::SettingsStore::instance();
    store.setInt("VoiceSwitch", muted_ == 0 ? 1 : 2);
    const float a = music_->getValue();
    const float b = effect_->getValue();
    // Confirming while muted must not overwrite the saved pair with zeros, so the pair is replaced
    // only when both sliders are above zero.
    if (a != 0 && b != 0) {
        SingleClass::singleClass()->savedMusicSlider = a;
        SingleClass::singleClass()->savedEffectSlider = b;
    }
    // The added one keeps a slider at zero apart from "never saved": 0 is stored as 1, 80 as 81.
    store.setDouble("MusicValue", double(a) + 1);
    store.setDouble("EffectValue", double(b) + 1);
    store.flush();
    removeFromParent();
}

void SetGameVoice::cancelMenuCallBack() {
    // Sets the audio engine directly and leaves the store alone, so a slider that opened at 80
    // gives 0.8 again whatever was tried since.
    eng::Audio::instance().setBackgroundMusicVolume(musicAtOpen_ / 100);
    eng::Audio::instance().setEffectsVolume(effectAtOpen_ / 100);
    removeFromParent();
}

void SetGameVoice::closeMenuCallBack() {
    cancelMenuCallBack();
}
