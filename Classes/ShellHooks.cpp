/*
 * Defines the two hooks, both empty until someone assigns them.
 */
#include "ShellHooks.h"

std::function<eng::Scene*()> ShellHooks::lobbyHallScene;
std::function<eng::Layer*()> ShellHooks::accountLoginDialog;
