/*
 * This switch alone ties game numbers to scenes: a further game needs its own case, and callers
 * must test for nullptr on other numbers.
 */
#include "Betting/GameScenes.h"

#include "Fenrallo/FenralloScene.h"
#include "Mirovel/MirovelScene.h"
#include "Tazorin/TazorinScene.h"

namespace betting {

eng::Scene* gameScene(int game) {
    switch (game) {
        case 1:
            return MirovelScene::createScene();
        case 2:
            return TazorinScene::createScene();
        case 3:
            return FenralloScene::createScene();
        default:
            return nullptr;
    }
}

}  // namespace betting
