#include "Betting/GameScenes.h"

#include "Mirovel/MirovelScene.h"
#include "Tazorin/TazorinScene.h"

namespace betting {

eng::Scene* gameScene(int game) {
    switch (game) {
        case 1:
            return MirovelScene::createScene();
        case 2:
            return TazorinScene::createScene();
        default:
            return nullptr;
    }
}

}  // namespace betting
