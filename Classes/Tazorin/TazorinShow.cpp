/*
 * Plays the result show for a winning ring position as three frame animations stacked on the
 * parent node. startShow looks up the animal and its voice, then calls animation1 for the
 * background, the animal and the curtain, each taking its place and tag from kLayers. Only the
 * animal's animation reports its end. The pictures stay on the parent until removeShowLayers finds
 * them by tag.
 */
#include "Tazorin/TazorinShow.h"

#include <array>
#include <cstdio>
#include <vector>

#include "Tazorin/TazorinRing.h"
#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Audio.h"

namespace tazorin {
namespace {

// Indexed by kind - 1, so the order must follow the kinds used in kWinAnimals, with 9 and 10 last.
// Each entry is a format for snprintf and must hold exactly one %d.
constexpr std::array<const char*, 10> kStripFormats = {
    "TigerGif/Big-tiger/images/Big-tiger_%d.png",
    "TigerGif/Big-dog/images/Big-dog_%d.png",
    "TigerGif/Big-horse/images/Big-horse_%d.png",
    "TigerGif/Big-snake/images/Big-snake_%d.png",
    "TigerGif/Small-tiger/images/Small-tiger_%d.png",
    "TigerGif/Small-dog/images/Small-dog_%d.png",
    "TigerGif/Small-horse/images/Small-horse_%d.png",
    "TigerGif/Small-snake/images/Small-snake_%d.png",
    "TigerGif/bg-4/images/bg-4_%d.png",
    "TigerGif/redCurtain/images/redCurtain_%d.png",
};

// By position mod 8 (big tiger, small tiger, big dog, ...): the strip kind.
constexpr std::array<WinAnimal, 8> kWinAnimals = {{
    {1, "Sound/tigerVoice/bigTiger.ogg"},
    {5, "Sound/tigerVoice/smallTiger.ogg"},
    {2, "Sound/tigerVoice/bigGrayDog.ogg"},
    {6, "Sound/tigerVoice/smallGrayDog.ogg"},
    {3, "Sound/tigerVoice/bigBrownHorse.ogg"},
    {7, "Sound/tigerVoice/smallBrownHorse.ogg"},
    {4, "Sound/tigerVoice/bigCyanSnake.ogg"},
    {8, "Sound/tigerVoice/smallCyanSnake.ogg"},
}};

// Every animal's picture starts as the big tiger's first frame.
const std::array<ShowLayer, 3> kLayers = {{
    {"TigerGif/bg-4/images/bg-4_1.png", {49, 32}, {0.5f, 0.5f}, 3, kTagShowBackground},
    {"TigerGif/Big-tiger/images/Big-tiger_1.png", {49, -15}, {0.5f, 0}, 4, kTagShowAnimal},
    {"TigerGif/redCurtain/images/redCurtain_1.png", {49, 32}, {0.5f, 0.5f}, 5, kTagShowCurtain},
}};

}  // namespace

// The ring test comes first, so the table is not indexed with a position off the ring. Position 13
// gives 13 % 8 = 5, the small horse, kind 7.
WinAnimal winAnimalAt(int position) {
    return TazorinRing::onRing(position) ? kWinAnimals[static_cast<size_t>(position % 8)]
                                         : WinAnimal{};
}

std::string stripFrame(int kind, int n) {
    // Kinds start at 1; without this test kind 0 would index before the table. animation1 relies
    // on the empty result to spot an unknown kind.
    if (kind < 1 || kind > static_cast<int>(kStripFormats.size())) {
        return {};
    }
    char name[96];
    std::snprintf(name, sizeof name, kStripFormats[static_cast<size_t>(kind - 1)], n);
    return name;
}

const ShowLayer* showLayer(int layer) {
    return layer >= 1 && layer <= 3 ? &kLayers[static_cast<size_t>(layer - 1)] : nullptr;
}

eng::Sprite* animation1(eng::Node* parent, int kind, int end, int layer,
                        std::function<void()> animalDone) {
    // Layer and kind are checked before a node is made, so a refused call leaves the parent
    // unchanged, and animalDone is not called.
    const ShowLayer* look = showLayer(layer);
    if (look == nullptr || stripFrame(kind, 1).empty()) {
        return nullptr;
    }
    std::vector<std::string> frames;
    // `end` itself is not played: 17 gives frames 1 to 16, or 1.6 s, and 2 gives a single still
    // frame.
    for (int n = 1; n < end; ++n) {
        frames.push_back(stripFrame(kind, n));
    }
    auto* picture = eng::Sprite::create(look->firstPicture);
    picture->setAnchorPoint(look->anchor);
    picture->setPosition(VisibleRect::center() + look->offset);
    parent->addChild(picture, look->z, look->tag);
    auto* animation = eng::Animation::createWithFiles(frames, kShowFrameSeconds);
    // Without this the picture would go back to its first frame after the run, which for an animal
    // is the big tiger's.
    animation->setRestoreOriginalFrame(false);
    eng::FiniteTimeAction* run = eng::Animate::create(animation);
    if (layer == kLayerAnimal) {
        // The callback is part of the picture's own action, so stopping or removing the picture
        // early cancels it. An empty function is allowed and skipped.
        run = eng::Sequence::create({run, eng::DelayTime::create(kAnimalPauseSeconds),
                                     eng::CallFunc::create([done = std::move(animalDone)] {
                                         if (done) {
                                             done();
                                         }
                                     })});
    }
    picture->runAction(run);
    return picture;
}

bool startShow(eng::Node* parent, int position, std::function<void()> animalDone) {
    const WinAnimal animal = winAnimalAt(position);
    if (animal.kind == 0) {
        return false;
    }
    // The z values in kLayers set the stacking, not the order of these calls. The curtain's 11
    // frames end after 1.1 s, before the animal's 16.
    animation1(parent, kKindBackground, 2, kLayerBackground);
    animation1(parent, animal.kind, 17, kLayerAnimal, std::move(animalDone));
    eng::Audio::instance().playEffect(animal.voice);
    animation1(parent, kKindCurtain, 12, kLayerCurtain);
    return true;
}

// Missing layers are skipped, so it also works on a show that is only partly there or already
// removed.
void removeShowLayers(eng::Node* parent) {
    for (int tag : {kTagShowBackground, kTagShowAnimal, kTagShowCurtain}) {
        if (eng::Node* child = parent->getChildByTag(tag)) {
            child->stopAllActions();
            parent->removeChild(child, true);
        }
    }
}

}  // namespace tazorin
