// The committed Resources/ must match the asset list: every listed file there, pictures at
// their listed size, sounds in the format their name says, string files with all their keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "AssetList.h"
#include "engine/Dictionary.h"

namespace fs = std::filesystem;

namespace {

const fs::path kToolDir = fs::path(KOVI_SOURCE_DIR) / "tools" / "assetgen";
const fs::path kResources = fs::path(KOVI_SOURCE_DIR) / "Resources";

const std::vector<assets::Asset>& list() {
    static const auto all = assets::loadList((kToolDir / "assets.txt").string());
    return all;
}

std::uint32_t bigEndian32(const std::string& b, size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(AssetList, NamesEveryPathOnce) {
    ASSERT_FALSE(list().empty());
    std::set<std::string> seen;
    for (const auto& a : list()) {
        EXPECT_TRUE(seen.insert(a.path).second)
            << a.path << " listed twice (line " << a.line << ")";
    }
}

TEST(AssetList, EveryEntryIsUnderResources) {
    for (const auto& a : list()) {
        EXPECT_TRUE(fs::is_regular_file(kResources / a.path))
            << a.path << " (line " << a.line << ")";
    }
}

// A file left behind by an entry that changed its name would ship unnoticed.
TEST(AssetList, ResourcesHoldNothingUnlisted) {
    std::set<std::string> listed;
    for (const auto& a : list()) {
        listed.insert(a.path);
    }
    for (const auto& f : fs::recursive_directory_iterator(kResources)) {
        if (f.is_regular_file()) {
            const std::string rel = fs::relative(f.path(), kResources).generic_string();
            EXPECT_TRUE(listed.count(rel)) << rel << " is not in the asset list";
        }
    }
}

TEST(AssetList, PicturesHaveTheirListedSize) {
    for (const auto& a : list()) {
        if (a.kind != assets::Kind::Picture && a.kind != assets::Kind::Frames) {
            continue;
        }
        EXPECT_EQ(a.width % a.cols, 0) << a.path << ": frames of unequal width";
        EXPECT_EQ(a.height % a.rows, 0) << a.path << ": frames of unequal height";
        if (!endsWith(a.path, ".png") || !fs::exists(kResources / a.path)) {
            continue;
        }
        const std::string bytes = assets::readFile((kResources / a.path).string());
        ASSERT_GE(bytes.size(), 24u) << a.path;
        ASSERT_EQ(bytes.substr(1, 3), "PNG") << a.path;
        EXPECT_EQ(bigEndian32(bytes, 16), static_cast<std::uint32_t>(a.width)) << a.path;
        EXPECT_EQ(bigEndian32(bytes, 20), static_cast<std::uint32_t>(a.height)) << a.path;
    }
}

TEST(AssetList, SoundsHoldTheFormatOfTheirName) {
    for (const auto& a : list()) {
        if (a.kind != assets::Kind::Sound || !fs::exists(kResources / a.path)) {
            continue;
        }
        const std::string head = assets::readFile((kResources / a.path).string()).substr(0, 4);
        const bool wav = endsWith(a.path, ".wav") || endsWith(a.path, ".WAV");
        EXPECT_EQ(head, wav ? "RIFF" : "OggS") << a.path;
    }
}

TEST(AssetList, StringFilesParseWithAllTheirTexts) {
    int files = 0;
    for (const auto& a : list()) {
        if (a.kind != assets::Kind::Strings) {
            continue;
        }
        ++files;
        std::string error;
        const auto root = eng::parsePlist(assets::readFile((kResources / a.path).string()), &error);
        ASSERT_TRUE(root.has_value()) << a.path << ": " << error;
        ASSERT_EQ(root->type(), eng::PlistValue::Type::Dictionary) << a.path;
        const auto entries = assets::loadStrings((kToolDir / a.option("from")).string());
        EXPECT_FALSE(entries.empty()) << a.path;
        for (const auto& e : entries) {
            EXPECT_EQ((*root)[e.key].asString(), e.text) << a.path << " key " << e.key;
        }
    }
    EXPECT_EQ(files, 7);
}

// The generator draws a "-1" or "Selected" picture as the pressed copy of its normal one and a
// "-2" one greyed: a picture named so without a normal one (a numbered prize, a track
// position) must say state=none, or it comes out darkened.
TEST(AssetList, PressedAndGreyedCopiesHaveTheirNormalPicture) {
    std::set<std::string> listed;
    for (const auto& a : list()) {
        listed.insert(a.path);
    }
    for (const auto& a : list()) {
        if (a.kind != assets::Kind::Picture && a.kind != assets::Kind::Frames) {
            continue;
        }
        const auto dot = a.path.find_last_of('.');
        const std::string stem = a.path.substr(0, dot), ext = a.path.substr(dot);
        std::string normal;
        if (endsWith(stem, "-1") || endsWith(stem, "-2")) {
            normal = stem.substr(0, stem.size() - 2) + ext;
        } else if (const auto at = stem.find("elected"); at != std::string::npos && at > 0) {
            normal = stem.substr(0, at - 1) + "Normal" + stem.substr(at + 7) + ext;
        }
        if (normal.empty() || a.option("state") == "none") {
            continue;
        }
        EXPECT_TRUE(listed.count(normal)) << a.path << " (line " << a.line << ") has no " << normal;
    }
}

// The licences beside the assets are the ones of the list's folder, byte for byte.
TEST(AssetList, CopiedFilesMatchTheirSource) {
    int files = 0;
    for (const auto& a : list()) {
        if (a.kind == assets::Kind::File) {
            ++files;
            EXPECT_EQ(assets::readFile((kResources / a.path).string()),
                      assets::readFile((kToolDir / a.option("from")).string()))
                << a.path;
        }
    }
    EXPECT_GE(files, 1);
}

// The texts that the failure prompts of every screen show.
TEST(AssetList, FailureTextsArePresent) {
    const struct {
        const char* file;
        const char* key;
    } cases[] = {
        {"fonts/strings.xml", "Disconect"},
        {"fonts/strings.xml", "ServerDic"},
        {"fonts/strings.xml", "12"},
        {"fonts/strings.xml", "tenThousand"},
        {"fonts/strings.xml", "hundredMillion"},
        {"fonts/strings.xml", "billion"},
        {"fonts/loginStr.xml", "isConnect"},
        {"fonts/loginStr.xml", "isBankConnect"},
    };
    for (const auto& c : cases) {
        const auto root = eng::parsePlist(assets::readFile((kResources / c.file).string()));
        ASSERT_TRUE(root.has_value()) << c.file;
        EXPECT_FALSE((*root)[c.key].asString().empty()) << c.file << " key " << c.key;
    }
}

TEST(AssetListParser, ExpandsIdsIntoEveryPath) {
    const auto a = assets::parseList("picture 8x8 g Gif/5%d/5%d_1.png | ids=2-4 shape=round\n");
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].path, "Gif/52/52_1.png");
    EXPECT_EQ(a[2].path, "Gif/54/54_1.png");
    EXPECT_EQ(a[1].option("shape"), "round");
}

TEST(AssetListParser, KeepsBlanksInPathsAndLabels) {
    const auto a = assets::parseList(
        "picture 8x8 g SetPresonInformation/shareForNet .png | label=Share it\n"
        "frames 60x20 g bar.png | grid=3x1\n");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].path, "SetPresonInformation/shareForNet .png");
    EXPECT_EQ(a[0].label(), "Share it");
    EXPECT_EQ(a[1].label(), "bar");
    EXPECT_EQ(a[1].cols, 3);
}

TEST(AssetListParser, RefusesMalformedLines) {
    const char* bad[] = {
        "picture 8x8 g",                    // no path
        "picture 8by8 g a.png",             // size
        "picture 0x8 g a.png",              // empty picture
        "frames 8x8 g a.png",               // no grid
        "sound 3 440 a.wav",                // duration without unit
        "strings - - a.xml",                // no companion file
        "movie 8x8 g a.png",                // kind
        "picture 8x8 g a%d.png | ids=5-1",  // empty range
        "picture 8x8 g a.png | ids=1-2",    // range without %d
        "picture 8x8 g a.png | round",      // option without value
    };
    for (const char* line : bad) {
        EXPECT_THROW(assets::parseList(line), std::runtime_error) << line;
    }
}

}  // namespace
