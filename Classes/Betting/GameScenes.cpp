#include "Betting/GameScenes.h"

#include "Mirovel/MirovelScene.h"

namespace betting {

eng::Scene* gameScene(int game) {
    switch (game) {
        case 1:
            return MirovelScene::createScene();
        default:
            return nullptr;
    }
}

}  // namespace betting
