#pragma once
// The animal-wheel game's result show, three stacked frame animations over
// the board: a background, the winning animal (16 frames, with its voice) and
// a red curtain on top, all at the visible centre's x + 49. One second after
// the animal's last frame the scene is told, removes the three and shows the
// result board. Everything is a child of the scene, found again by its tag.
#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace tazorin {

inline constexpr int kTagShowBackground = 343;
inline constexpr int kTagShowAnimal = 344;
inline constexpr int kTagShowCurtain = 345;
inline constexpr int kTagResultBoard = 607;

// Strip kinds of animation1: 1..8 the animals (big tiger, dog, horse, snake,
// then the small ones), 9 the show background, 10 the curtain.
inline constexpr int kKindBackground = 9;
inline constexpr int kKindCurtain = 10;
inline constexpr int kLayerBackground = 1;
inline constexpr int kLayerAnimal = 2;
inline constexpr int kLayerCurtain = 3;
inline constexpr float kShowFrameSeconds = 0.1f;
inline constexpr float kAnimalPauseSeconds = 1.0f;

struct WinAnimal {
    int kind = 0;            // 1..8; 0: no animal
    const char* voice = "";  // played once the animal starts
};

// The animal and voice of a winning ring position; {0, ""} off the ring.
WinAnimal winAnimalAt(int position);

// Frame n of a strip kind ("TigerGif/Big-tiger/images/Big-tiger_3.png"); ""
// for an unknown kind.
std::string stripFrame(int kind, int n);

struct ShowLayer {
    const char* firstPicture = "";
    eng::Vec2 offset;  // from the visible centre
    eng::Vec2 anchor;
    int z = 0;
    int tag = 0;
};

// Layer 1 background, 2 animal, 3 curtain; nullptr for another layer.
const ShowLayer* showLayer(int layer);

// animation1(kind, end, layer): a picture of the layer runs frames 1..end-1
// of the kind's strip once, 0.1 s each, keeping the last; the animal layer
// then waits 1 s and calls `animalDone`. Returns the picture (a child of
// `parent`), or nullptr for an unknown layer or kind.
eng::Sprite* animation1(eng::Node* parent, int kind, int end, int layer,
                        std::function<void()> animalDone = {});

// The whole show for a winning position: background, animal with its voice,
// curtain. False (and nothing shown) off the ring.
bool startShow(eng::Node* parent, int position, std::function<void()> animalDone);

// Removes the three show layers that are present, with their actions.
void removeShowLayers(eng::Node* parent);

}  // namespace tazorin
