#pragma once
// The busy spinner: twelve frames of "common/buff.png" (4 columns by 3 rows,
// row by row from the top), 0.1 s each, for as long as it is shown.
#include "engine/Sprite.h"

class buffAnimation : public eng::Sprite {
public:
    static buffAnimation* create();
    bool init() override;

    static constexpr const char* kPicture = "common/buff.png";
};
