#include "ImageGif.h"

#include <vector>

#include "engine/Actions.h"
#include "engine/Sprite.h"

namespace {

// Frames cut from the picture's own image, rectangles in its content points.
eng::Animation* animationOf(eng::Sprite* picture, const std::vector<eng::Rect>& rects,
                            float delay) {
    eng::Texture* texture = picture->getTexture();
    if (!texture) {
        return eng::Animation::create({}, delay);
    }
    return eng::Animation::createWithRects(texture->getPath(), rects, delay);
}

}  // namespace

eng::Action* ImageGif::imageGifShow(eng::Sprite* picture, int frames) {
    if (frames < 1) {
        frames = 1;
    }
    const eng::Size s = picture->getContentSize();
    const float w = s.width / float(frames);
    std::vector<eng::Rect> rects;
    for (int i = 0; i < frames; ++i) {
        rects.emplace_back(w * float(i), 0, w, s.height);
    }
    eng::Action* action =
        eng::RepeatForever::create(eng::Animate::create(animationOf(picture, rects, 0.1f)));
    action->retain();
    return action;
}

eng::Action* ImageGif::imageGifShowmulti(eng::Sprite* picture, int a, int b) {
    if (a < 1) {
        a = 1;
    }
    if (b < 1) {
        b = 1;
    }
    const eng::Size s = picture->getContentSize();
    const float w = s.width / float(a), h = s.height / float(b);
    std::vector<eng::Rect> rects;
    rects.reserve(size_t(a) * size_t(b));
    // A columns and B rows, row by row from the top.
    for (int row = 0; row < b; ++row) {
        for (int col = 0; col < a; ++col) {
            rects.emplace_back(w * float(col), h * float(row), w, h);
        }
    }
    auto* animate = eng::Animate::create(animationOf(picture, rects, 0.25f));
    return eng::Sequence::create(
        {animate, eng::CallFuncN::create([](eng::Node* n) { ImageGif().animationCallback(n); })});
}

void ImageGif::animationCallback(eng::Node* /*picture*/) {}
