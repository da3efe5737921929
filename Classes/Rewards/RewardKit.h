#pragma once
// Pieces the reward screens share: their string files, the one-button prompt
// layer, the full-screen protect layer, and whether the player still signs in
// with the built-in default visitor password.
#include <functional>
#include <string>

#include "engine/Node.h"

namespace rewards {

// The text of `key` in "getReward/getRewardStrings.xml".
std::string rewardText(const std::string& key);
// The text of `key` in the string file `file`.
std::string textOf(const char* file, const std::string& key);

// A prompt: an empty layer that swallows every touch, "loginPage/dialogBox.png"
// at the visible centre (z 3), `text` in a white label of size 10 wrapped in
// `box`, its centre `textDrop` points below two thirds of the picture's
// height, and OK at a third of its height less 10, calling `onOk`.
eng::Layer* promptLayer(const std::string& text, eng::Size box, float textDrop,
                        std::function<void()> onOk);

// A clear full-screen layer with the busy spinner at the visible centre,
// swallowing every touch.
eng::LayerColor* protectLayer();

// True while the kept sign-in digest is still the default visitor password's.
bool signsInWithDefaultPassword();

// The kept sign-in digest as text (32 hexadecimal digits when well formed).
std::string signInDigestText();

}  // namespace rewards
