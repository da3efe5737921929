#pragma once
// Screens the shell leads to but does not build itself. Whoever builds them
// sets the hook once at start-up (the lobby hall and the account dialog);
// until then the shell logs the step and stays where it is. Main thread.
#include <functional>

namespace eng {
class Layer;
class Scene;
}  // namespace eng

struct ShellHooks {
    // A new scene holding the lobby hall: the login scene's start button and
    // the visitor dialog's sign-in replace the running scene by it.
    static std::function<eng::Scene*()> lobbyHallScene;
    // A new account sign-in dialog, added by the loading scene's account step.
    static std::function<eng::Layer*()> accountLoginDialog;
};
