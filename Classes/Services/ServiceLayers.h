#pragma once
// Pieces the player-service screens share: texts of their string files, the
// transparent protect layer of a request, the one-button prompt layer, and
// the money and level texts. Main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "AccountForm.h"
#include "Protocol/LobbyRecords.h"
#include "engine/Node.h"

namespace services {

// The text of `key` in a string file read as a dictionary.
std::string text(const char* file, const std::string& key);
constexpr const char* kStrings = "fonts/strings.xml";
constexpr const char* kLoginStrings = "fonts/loginStr.xml";
constexpr const char* kRewardStrings = "getReward/getRewardStrings.xml";
constexpr const char* kPersonStrings = "SetPresonInformation/setPersonInformationStrings.xml";

// A fully transparent layer with the busy spinner at the visible centre that
// swallows every touch, while a request is out.
eng::Layer* protectLayer();

// A layer that swallows every touch, with "loginPage/dialogBox.png" at the
// visible centre (at `boxZ`, tagged `boxTag`) showing `text` in white and a
// confirm button, placed by `look` from the box's size.
eng::Layer* promptLayer(const std::string& text,
                        const std::function<account::PromptLook(eng::Size)>& look,
                        std::function<void()> onConfirm, int boxZ = 3,
                        int boxTag = eng::kInvalidTag);

// The key of the level title for an amount of experience ("LevelItem1" to "LevelItem20").
std::string levelKey(uint32_t experience);

}  // namespace services
