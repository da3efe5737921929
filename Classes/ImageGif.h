#pragma once
// Plays the frames that one picture holds side by side (or in a grid) on a
// picture node, so an animated picture needs one image file.
namespace eng {
class Action;
class Node;
class Sprite;
}  // namespace eng

class ImageGif {
public:
    // N frames in one row, 0.1 s each, repeated for ever. The action carries
    // one extra reference that the caller releases when done.
    eng::Action* imageGifShow(eng::Sprite* picture, int frames);
    // An A x B grid, 0.25 s per frame, played once, then animationCallback.
    eng::Action* imageGifShowmulti(eng::Sprite* picture, int a, int b);
    // Called when the grid animation has ended; does nothing.
    void animationCallback(eng::Node* picture);
};
