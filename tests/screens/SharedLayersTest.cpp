/*
 * Drives the shared screen widgets, the process-wide SingleClass record and the stored player
 * identity through a headless engine, and compares what they draw, store and play with fixed
 * values. A test that draws or plays builds a ScreenWorld, puts its nodes into a scene, runs that
 * scene and then moves frame time on by hand with step and advance. Results are read back from
 * sprite rectangles, from the backend's record of drawn pictures, from the audio volumes or from
 * the settings store. SingleClass outlives a test, so tests that rely on its start values reset it
 * first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ImageGif.h"
#include "LobbyEngine.h"
#include "NetEngine.h"
#include "ScreenTestUtil.h"
#include "SetGameVoice.h"
#include "SingleClass.h"
#include "UserClass.h"
#include "VisibleRect.h"
#include "WaitingLayer.h"
#include "buffAnimation.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

using testsupport::ScreenWorld;

TEST(VisibleRect, PointsOfTheDesignArea) {
    ScreenWorld world;
    // The expected points describe a 400 x 240 area with the origin at the bottom left and y
    // growing upwards: the top edge has y 240, the right edge x 400, and the centre is half of
    // each.
    EXPECT_EQ(VisibleRect::center(), eng::Vec2(200, 120));
    EXPECT_EQ(VisibleRect::leftTop(), eng::Vec2(0, 240));
    EXPECT_EQ(VisibleRect::rightBottom(), eng::Vec2(400, 0));
    EXPECT_EQ(VisibleRect::top(), eng::Vec2(200, 240));
    EXPECT_EQ(VisibleRect::left(), eng::Vec2(0, 120));
}

TEST(SingleClass, OneRecordStartingAtZero) {
    SingleClass::singleClass()->reset();
    SingleClass* a = SingleClass::singleClass();
    EXPECT_EQ(a->currentGame, 0);
    EXPECT_EQ(a->carriedGold, 0);
    EXPECT_TRUE(a->bankPassword.empty());
    // Written through `a` and read through a fresh call, so the 77 only comes back if both calls
    // reach the same record.
    a->transferAmount = 77;
    EXPECT_EQ(SingleClass::singleClass()->transferAmount, 77);
    // Takes the 77 out again, since the record is shared with the tests that run later in this
    // process.
    a->reset();
}

TEST(UserClass, AvatarPictureByFaceId) {
    // The cases sit on the borders of the ranges: 0 to 119 are men and 120 to 239 are women, with
    // the face id itself as the number in the file name. From 240 up to the largest uint16_t the
    // picture falls back to man 0.
    struct Case {
        uint16_t face;
        const char* path;
    } cases[] = {
        {0, "manAvatar/man (0).png"},         {119, "manAvatar/man (119).png"},
        {120, "womanAvatar/woman (120).png"}, {239, "womanAvatar/woman (239).png"},
        {240, "manAvatar/man (0).png"},       {65535, "manAvatar/man (0).png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserClass::avatarPath(c.face), c.path) << c.face;
    }
}

TEST(UserClass, StoredIdentityBeforeAnySignIn) {
    ScreenWorld world;
    // As in a fresh process: no lobby client has signed anyone in yet.
    ASSERT_TRUE(NetEngine::getInstance()->waitForConnectionResource(std::chrono::seconds(5)));
    // The transport is waited for first, so an earlier connection has let go of it before its
    // lobby client is destroyed. The next getInstance() then builds a client that knows no user.
    LobbyEngine::destroyInstance();
    // 65535 is the face id of a client without a signed-in user; the stored ids below decide the
    // picture in that case.
    ASSERT_EQ(LobbyEngine::getInstance()->getFaceId(), 65535);
    auto& store = eng::SettingsStore::instance();
    store.setString("visitorNickName", "Guest 7");
    store.setString("userNickname", "Ada");
    // The two ids lie on different sides of the border at 120, so the picture alone tells which
    // key was read: 130 gives a woman, 12 gives a man.
    store.setInt("visitorFacedId", 130);
    store.setInt("FacedId", 12);
    UserClass* user = UserClass::create();
    // "UserOrVisitorSinin" absent: the visitor's keys.
    EXPECT_EQ(user->getShowVisitorOrUserNickName(), "Guest 7");
    eng::Sprite* head = user->userHead();
    ASSERT_NE(head->getTexture(), nullptr);
    EXPECT_EQ(head->getTexture()->getPath(), "womanAvatar/woman (130).png");

    // The flag switches the nickname and the face id together, from the visitor's keys to the
    // user's.
    store.setBool("UserOrVisitorSinin", true);
    EXPECT_EQ(user->getShowVisitorOrUserNickName(), "Ada");
    EXPECT_EQ(user->userHead()->getTexture()->getPath(), "manAvatar/man (12).png");

    // Without a stored title, the "visitor" text of the string file.
    EXPECT_FALSE(user->getUserdefaultLogin().empty());
    store.setString("loginTitle", "Ada's title");
    EXPECT_EQ(user->getUserdefaultLogin(), "Ada's title");
}

TEST(UserClass, InterceptStringCutsAtWholeCharacters) {
    ScreenWorld world;
    UserClass* user = UserClass::create();
    // Measures with font size 8. The bounds checked below hold only if interceptString measures
    // its text in the same size.
    auto width = [](const std::string& s) {
        eng::TextStyle style;
        style.fontSize = 8;
        return eng::Label::measure(s, style).width;
    };
    EXPECT_EQ(user->interceptString("", 50), "");
    EXPECT_EQ(user->interceptString("short", 50), "short");

    const std::string cut = user->interceptString("abcdefghijklmnopqrstuvwxyz", 50);
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    const std::string kept = cut.substr(0, cut.size() - 3);
    // The kept part is the shortest one that reaches the limit together with the dots: with its
    // last letter it measures 50 or more, without that letter less than 50. The limit is therefore
    // a threshold that a cut text reaches, not a maximum it stays under.
    EXPECT_GE(width(kept) + width("..."), 50);
    EXPECT_LT(width(kept.substr(0, kept.size() - 1)) + width("..."), 50);

    // Three-byte and four-byte characters are never split.
    for (const std::string& text :
         {std::string("\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d\xe5\xad\x97\xe5\xa4\xaa\xe9\x95\xbf"),
          std::string("a\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80")}) {
        const std::string out = user->interceptString(text, 20);
        EXPECT_EQ(out.substr(out.size() - 3), "...");
        const std::string body = out.substr(0, out.size() - 3);
        // The kept bytes must be an unchanged beginning of the text.
        EXPECT_EQ(text.compare(0, body.size(), body), 0);
        // In UTF-8 each byte after the first of a character has the top bits 10. If the first
        // dropped byte is one of these, the cut went through a character. In the second text a cut
        // after 5 bytes is followed by F0, which masks to C0 and passes; a cut after 2 bytes is
        // followed by 9F, which masks to 80 and fails.
        const bool whole = body.size() == text.size() ||
                           (static_cast<unsigned char>(text[body.size()]) & 0xC0) != 0x80;
        EXPECT_TRUE(whole) << out;
    }
}

TEST(BusySpinner, TwelveFramesRowByRowThenAgain) {
    ScreenWorld world;
    auto* scene = eng::Scene::create();
    buffAnimation* spinner = buffAnimation::create();
    ASSERT_NE(spinner, nullptr);
    spinner->setPosition(VisibleRect::center());
    scene->addChild(spinner);
    world.run(scene);
    const eng::Rect first = spinner->getTextureRect();
    const eng::Size cell = first.size;
    const eng::Size whole = spinner->getTexture()->getContentSize();
    EXPECT_FLOAT_EQ(cell.width, whole.width / 4);
    EXPECT_FLOAT_EQ(cell.height, whole.height / 3);

    // The time is 0.55 s, the middle of a 0.1 s frame, so small rounding errors in the summed
    // steps cannot change the result. Frame index 5 is 1 * 4 + 1 in a grid of four columns.
    world.session.advance(0.1f * 5 + 0.05f);  // sixth frame: row 1, column 1
    EXPECT_FLOAT_EQ(spinner->getTextureRect().origin.x, cell.width);
    EXPECT_FLOAT_EQ(spinner->getTextureRect().origin.y, cell.height);
    // The remaining 0.65 s completes 12 frames of 0.1 s, one full round.
    world.session.advance(1.2f - 0.55f);  // 1.2 s: back at the top-left cell
    EXPECT_EQ(spinner->getTextureRect(), first);
}

TEST(ImageGif, StripFramesAndGridOrder) {
    ScreenWorld world;
    // "common/buff.png" is a 4 x 3 grid; the strip helper cuts by width only.
    auto* picture = eng::Sprite::create("common/buff.png");
    // Taken before an action runs, because the actions change the sprite's rectangle and the
    // expectations below are fractions of the uncut picture.
    const eng::Size s = picture->getContentSize();
    ImageGif gif;
    eng::Action* strip = gif.imageGifShow(picture, 4);
    auto* scene = eng::Scene::create();
    scene->addChild(picture);
    world.run(scene);
    picture->runAction(strip);
    world.session.step();
    EXPECT_EQ(picture->getTextureRect(), eng::Rect(0, 0, s.width / 4, s.height));
    // Three intervals of 0.1 s lead to the fourth and last frame, which starts at three quarters
    // of the width and keeps the full height.
    world.session.advance(0.1f * 3);
    EXPECT_EQ(picture->getTextureRect(), eng::Rect(s.width / 4 * 3, 0, s.width / 4, s.height));
    picture->stopAllActions();
    // Gives back a reference to the strip, after the picture has stopped running it. The grid
    // action below goes straight to runAction and is not released here.
    strip->release();

    // The stopped strip leaves the sprite on one of its frames, so the whole picture is put back
    // before it is cut as a grid.
    picture->setTextureRect(eng::Rect(0, 0, s.width, s.height));
    picture->runAction(gif.imageGifShowmulti(picture, 2, 2));
    world.session.step();
    EXPECT_EQ(picture->getTextureRect(), eng::Rect(0, 0, s.width / 2, s.height / 2));
    // The 2 x 2 grid is read row by row: after 0.25 s the top right cell is shown, after 0.5 s the
    // bottom left one.
    world.session.advance(0.25f);
    EXPECT_EQ(picture->getTextureRect(), eng::Rect(s.width / 2, 0, s.width / 2, s.height / 2));
    world.session.advance(0.25f);
    EXPECT_EQ(picture->getTextureRect(), eng::Rect(0, s.height / 2, s.width / 2, s.height / 2));
    world.session.advance(1.0f);
    // After 1.5 s in all no action is left, so the grid plays through once instead of repeating.
    EXPECT_EQ(picture->getNumberOfRunningActions(), 0u);
}

// A stand-in for the lobby hall: counts the splash's hand-overs.
class EntryScene : public eng::Scene, public GameEntryHost {
public:
    static EntryScene* create() { return eng::createObject<EntryScene>(); }
    void EnterGameClick() override { ++entries; }
    int entries = 0;
};

TEST(WaitingLayer, LobbySplashHandsOverOnceAfterHalfASecond) {
    ScreenWorld world;
    auto* hall = EntryScene::create();
    int below = 0;
    auto* under = eng::Layer::create();
    auto* listener = eng::TouchListener::create();
    // Belongs to a layer of the hall beneath the splash, so it counts just those touches that the
    // splash lets through.
    listener->onTouchBegan = [&](eng::Touch*, eng::Event*) {
        ++below;
        return true;
    };
    hall->addChild(under);
    under->eventDispatcher().addListener(listener, under);
    world.run(hall);

    WaitingLayer* splash = WaitingLayer::create();
    hall->addChild(splash, 5, 4);
    splash->initPic("loginPage/splashCar.png", 0, 90);
    world.session.step();
    EXPECT_TRUE(world.backend().drewPictureAt("loginPage/splashCar.png", VisibleRect::center()));
    // Five taps on a diagonal across the area, from (50, 30) to (290, 190), with 0.3125 s passing
    // meanwhile. That is still short of the half second, so neither a touch nor a hand-over may
    // have reached the hall.
    for (int i = 0; i < 5; ++i) {
        world.backend().tap({50.0f + 60 * i, 30.0f + 40 * i});
        world.session.advance(0.0625f);
    }
    EXPECT_EQ(below, 0);
    EXPECT_EQ(hall->entries, 0);
    // Brings the time to a little over 0.56 s, past the half second. The further 2 s below show
    // that the hand-over is not repeated.
    world.session.advance(0.25f);
    EXPECT_EQ(hall->entries, 1);
    world.session.advance(2.0f);
    EXPECT_EQ(hall->entries, 1);
}

TEST(WaitingLayer, LobbySplashBarShowsWholeBandsOfTheStrip) {
    ScreenWorld world;
    auto* hall = EntryScene::create();
    world.run(hall);
    WaitingLayer* splash = WaitingLayer::create();
    hall->addChild(splash, 5, 4);
    splash->initPic("loginPage/splashCar.png", 0, 90);
    // The strip holds six bands, one above the other. The content size is in points while the
    // drawn source rectangle is compared in pixels, hence the scale factor: one band is height *
    // factor / 6.
    const float bandPixels = eng::Sprite::create(WaitingLayer::kStrip)->getContentSize().height *
                             eng::Director::getInstance()->getContentScaleFactor() / 6;
    // Runs to 0.6 s, beyond the hand-over at half a second, so the strip must still be drawn after
    // it; EntryScene does not remove the splash.
    for (int frame = 0; frame < 6; ++frame) {
        world.session.advance(0.1f);
        const auto drawn = world.backend().findPicture(WaitingLayer::kStrip);
        ASSERT_FALSE(drawn.empty()) << world.backend().describe();
        for (const eng::DrawCommand* c : drawn) {
            EXPECT_NEAR(c->source.size.height, bandPixels, 0.5f) << "frame " << frame;
        }
    }
}

TEST(WaitingLayer, SceneSplashStandsStill) {
    ScreenWorld world;
    auto* scene = EntryScene::create();
    world.run(scene);
    WaitingLayer* splash = WaitingLayer::create();
    scene->addChild(splash, 5, 4);
    splash->initPic("loginPage/splashTiger.png", 90, 97);
    // Six times as long as the lobby splash needs for its hand-over, yet with this picture and
    // these arguments the count must stay 0.
    world.session.advance(3.0f);
    EXPECT_EQ(scene->entries, 0);
    // The strip is expected near (197.95, 52.2), with a tolerance of 1.5, after the same 3 s.
    EXPECT_TRUE(world.backend().drewPictureAt(
        WaitingLayer::kStrip,
        {VisibleRect::center().x - 1.05f - 1, VisibleRect::bottom().y + 52.2f}, 1.5f))
        << world.backend().describe();
}

// Confirm and cancel take the dialog out of its scene, so a test calls open() again before it uses
// the helpers once more. Each open() replaces scene_ and dialog_, and nodes fetched earlier belong
// to the old dialog.
class SoundDialog : public ::testing::Test {
protected:
    void open() {
        scene_ = eng::Scene::create();
        world_.run(scene_);
        dialog_ = SetGameVoice::create();
        // The tests look for tag 814 in the scene to see whether the dialog has closed itself.
        scene_->addChild(dialog_, 6, 814);
        world_.session.step();
    }
    eng::Node* box() { return dialog_->getChildByTag(SetGameVoice::kBoxTag); }
    // An unchecked cast: the tag has to be that of one of the sliders.
    eng::Slider* slider(int tag) { return static_cast<eng::Slider*>(box()->getChildByTag(tag)); }
    eng::MenuItemToggle* toggle() {
        return static_cast<eng::MenuItemToggle*>(box()
                                                     ->getChildByTag(SetGameVoice::kToggleMenuTag)
                                                     ->getChildByTag(SetGameVoice::kToggleTag));
    }
    eng::SettingsStore& store() { return eng::SettingsStore::instance(); }

    ScreenWorld world_;
    eng::Scene* scene_ = nullptr;
    SetGameVoice* dialog_ = nullptr;
};

TEST_F(SoundDialog, FirstStartConfirmStoresHalfVolume) {
    SingleClass::singleClass()->reset();
    open();
    EXPECT_FLOAT_EQ(slider(SetGameVoice::kMusicSliderTag)->getValue(), 50);
    EXPECT_EQ(toggle()->getSelectedIndex(), 0u);
    EXPECT_FLOAT_EQ(eng::Audio::instance().getBackgroundMusicVolume(), 0.5f);
    dialog_->confirmMenuCallBack();
    EXPECT_EQ(store().getInt("VoiceSwitch"), 1);
    // A volume is stored as the slider value plus one: 50 becomes 51, and applyStoredVolumes turns
    // it back into (51 - 1) / 100 = 0.5. VoiceSwitch is 1 for sound on and 2 for muted.
    EXPECT_DOUBLE_EQ(store().getDouble("MusicValue"), 51);
    EXPECT_DOUBLE_EQ(store().getDouble("EffectValue"), 51);
    EXPECT_EQ(scene_->getChildByTag(814), nullptr);
    SetGameVoice::applyStoredVolumes();
    EXPECT_FLOAT_EQ(eng::Audio::instance().getEffectsVolume(), 0.5f);
}

TEST_F(SoundDialog, MutingIsStoredAndUnmutingInTheSameRunRestores) {
    SingleClass::singleClass()->reset();
    open();
    slider(SetGameVoice::kMusicSliderTag)->setValue(70);
    slider(SetGameVoice::kEffectSliderTag)->setValue(30);
    toggle()->setSelectedIndex(1);
    // The index is set from code, so the callback of a press on the toggle is called by hand
    // afterwards.
    dialog_->voiceStaticChanged(toggle());
    EXPECT_FLOAT_EQ(eng::Audio::instance().getBackgroundMusicVolume(), 0);
    dialog_->confirmMenuCallBack();
    EXPECT_EQ(store().getInt("VoiceSwitch"), 2);
    // Muting stores volume 0 as 1, so the 70 and 30 are no longer in the settings. When the sound
    // comes back below, they can only come from SingleClass, which keeps them while the process
    // runs.
    EXPECT_DOUBLE_EQ(store().getDouble("MusicValue"), 1);
    SetGameVoice::applyStoredVolumes();
    EXPECT_FLOAT_EQ(eng::Audio::instance().getBackgroundMusicVolume(), 0);

    open();
    EXPECT_EQ(toggle()->getSelectedIndex(), 1u);
    toggle()->setSelectedIndex(0);
    dialog_->voiceStaticChanged(toggle());
    EXPECT_FLOAT_EQ(slider(SetGameVoice::kMusicSliderTag)->getValue(), 70);
    EXPECT_FLOAT_EQ(slider(SetGameVoice::kEffectSliderTag)->getValue(), 30);
    EXPECT_EQ(toggle()->getSelectedIndex(), 0u);

    // After a restart nothing remembers the values: the toggle falls back to muted.
    SingleClass::singleClass()->reset();
    // Unmuting was not confirmed, so the settings still hold the muted values. With the record
    // cleared as well there is no volume to return to, and the reopened dialog puts the toggle
    // back to index 1.
    dialog_->cancelMenuCallBack();
    open();
    toggle()->setSelectedIndex(0);
    dialog_->voiceStaticChanged(toggle());
    EXPECT_EQ(toggle()->getSelectedIndex(), 1u);
}

TEST_F(SoundDialog, CancelRestoresVolumesAndStoresNothing) {
    open();
    slider(SetGameVoice::kMusicSliderTag)->setValue(10);
    // A slider is heard at once, before confirm: 10 gives 0.1. Cancel therefore has to put back
    // the volume from before the dialog, here 0.5.
    EXPECT_FLOAT_EQ(eng::Audio::instance().getBackgroundMusicVolume(), 0.1f);
    dialog_->cancelMenuCallBack();
    EXPECT_FLOAT_EQ(eng::Audio::instance().getBackgroundMusicVolume(), 0.5f);
    EXPECT_FALSE(store().contains("VoiceSwitch"));
    EXPECT_EQ(scene_->getChildByTag(814), nullptr);
}

TEST_F(SoundDialog, BothSlidersAtZeroShowMuted) {
    open();
    slider(SetGameVoice::kMusicSliderTag)->setValue(0);
    slider(SetGameVoice::kEffectSliderTag)->setValue(0);
    // Here the sliders alone move the toggle, without a call of voiceStaticChanged, and confirm
    // then stores the same switch value as muting by hand.
    EXPECT_EQ(toggle()->getSelectedIndex(), 1u);
    dialog_->confirmMenuCallBack();
    EXPECT_EQ(store().getInt("VoiceSwitch"), 2);
}

}  // namespace
