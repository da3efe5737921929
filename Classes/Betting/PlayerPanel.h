#pragma once
// The player's panel at the bottom left of the car-emblem and animal-wheel
// scenes: the avatar in its frame, the nickname, the game id, the gold, and
// the round's own bets and the total win in the room. The scenes differ only
// in the tags by which they find the labels again.
#include "engine/Node.h"

class BettingScene;
class UserClass;

namespace betting {

class ChipBoard;

struct PlayerPanelTags {
    int goldBg = 767;  // the gold background, holding the gold text
    int gold = 118;    // in the gold background
    int nick = 811;
    int ownBets = 116;  // the round's own stake
    int totalWin = 199;
};

// Adds the panel's pictures and labels to `scene`.
void buildPlayerPanel(eng::Node* scene, UserClass& user, const PlayerPanelTags& tags);

// Gives a scene's chips the panel's gold and own-bets labels and the round's
// phase and seconds left.
void bindChips(ChipBoard& chips, BettingScene* scene, const PlayerPanelTags& tags);

}  // namespace betting
