// The chip pictures are drawn with the values of the game's chip table, in the money text
// the screens print: a table changed without its pictures shows here.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "AssetList.h"
#include "Betting/MoneyText.h"
#include "Fenrallo/FenralloScene.h"
#include "Mirovel/MirovelScene.h"
#include "Tazorin/TazorinScene.h"

namespace {

const std::filesystem::path kToolDir =
    std::filesystem::path(KOVI_SOURCE_DIR) / "tools" / "assetgen";

betting::MoneyUnits listedUnits() {
    betting::MoneyUnits u;
    for (const auto& e : assets::loadStrings((kToolDir / "strings/fonts-strings.txt").string())) {
        if (e.key == "tenThousand") {
            u.tenThousand = e.text;
        } else if (e.key == "hundredMillion") {
            u.hundredMillion = e.text;
        } else if (e.key == "billion") {
            u.billion = e.text;
        }
    }
    return u;
}

// The value drawn on a chip picture: the chip=N-th of its faces=.
std::string faceOf(const assets::Asset& a) {
    std::stringstream faces(a.option("faces"));
    std::string face;
    for (int n = std::stoi(a.option("chip", "0")); n > 0 && std::getline(faces, face, ',');) {
        --n;
    }
    return face;
}

// Each game's chips use the pictures from its first picture number on (the birds game starts
// at the car game's second chip).
TEST(ChipPictures, ShowEveryGamesChipTable) {
    const auto list = assets::loadList((kToolDir / "assets.txt").string());
    const auto units = listedUnits();
    const struct {
        const char* game;
        const betting::ChipTable& table;
    } games[] = {{"car", MirovelScene::chipTable()},
                 {"animal", TazorinScene::chipTable()},
                 {"birds", FenralloScene::chipTable()}};
    for (const auto& g : games) {
        int checked = 0;
        for (const auto& a : list) {
            for (size_t i = 0; i < g.table.size(); ++i) {
                const std::string n = std::to_string(g.table.pictureNumber(i));
                for (const char* tail : {".png", "-1.png", "-2.png"}) {
                    if (a.path == "mirovel/coin" + n + tail) {
                        EXPECT_EQ(faceOf(a), betting::getStringByInt(g.table.values[i], units))
                            << g.game << ": " << a.path;
                        ++checked;
                    }
                }
            }
        }
        EXPECT_EQ(checked, static_cast<int>(g.table.size()) * 3) << g.game;
    }
}

}  // namespace
