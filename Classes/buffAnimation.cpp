/*
 * Cuts the spinner picture into a grid of equal cells and loops through them for as long as the
 * sprite lives.
 */
#include "buffAnimation.h"

#include <vector>

#include "engine/Actions.h"

buffAnimation* buffAnimation::create() {
    return eng::createObject<buffAnimation>();
}

bool buffAnimation::init() {
    if (!eng::Sprite::init()) {
        return false;
    }
    eng::Texture* texture = eng::TextureCache::instance().addImage(kPicture);
    if (!texture) {
        return true;  // an empty spinner; the cache has logged the missing picture
    }
    const eng::Size size = texture->getContentSize();
    const float w = size.width / 4, h = size.height / 3;
    std::vector<eng::Rect> cells;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Cell 5, for example, is row 1, column 1, and starts at (w, h).
            cells.emplace_back(col * w, row * h, w, h);
        }
    }
    setTexture(texture);
    // Shows the first cell at once; otherwise the whole sheet could be visible until the
    // animation's first step.
    setTextureRect(cells.front());
    auto* animation = eng::Animation::createWithRects(kPicture, cells, 0.1f);
    runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    return true;
}
