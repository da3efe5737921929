#pragma once
// The scene of each betting game, for the lobby hall's game choice
// (ModeScene::gameSceneFactory): 1 the car-emblem game, 2 the animal-wheel game, 3 the
// birds-and-beasts game; none for a game whose scene is not built yet, which the hall then
// gives up with its prompt.
namespace eng {
class Scene;
}

namespace betting {

eng::Scene* gameScene(int game);

}  // namespace betting
