// Draws the assets of the list into Resources/: pictures of what they stand for (colour emoji
// on cards, drawn badges, chips, lamps, tables, buttons with their word), frame strips,
// generated tones and the string files. Run by hand (the "assets" target); its output is
// committed so that nobody else needs it. With --debug every picture carries its name.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef KOVI_HAVE_VORBIS
#include <vorbis/vorbisenc.h>
#endif

#include "Art.h"
#include "AssetList.h"
#include "engine/Dictionary.h"

namespace fs = std::filesystem;

namespace {

// Shared by the synthesis and both encoders: the sample count, the time inside a note and the rate
// written to the file all use it, so pitch and length only stay right while they agree. One second
// is 22050 samples.
constexpr int kSampleRate = 22050;

// A stable colour per group: the same group looks the same on every run.
art::Rgb groupColour(const std::string& group) {
    // The hash picks an index modulo the number of entries, so reordering, adding or removing a
    // colour repaints groups that already have one.
    static const art::Rgb palette[] = {
        {52, 101, 164}, {78, 154, 6},   {196, 160, 0},  {204, 0, 0},
        {117, 80, 123}, {206, 92, 0},   {6, 152, 154},  {143, 89, 2},
        {85, 87, 83},   {32, 74, 135},  {164, 0, 0},    {92, 53, 102},
        {0, 110, 70},   {170, 60, 120}, {60, 120, 170}, {150, 120, 40},
    };
    // 32-bit FNV-1a, written out because std::hash may differ between standard libraries. The
    // multiplication wraps on purpose. An empty group leaves the start value, and 2166136261 % 16
    // = 5 picks {206, 92, 0}.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : group) {
        h = (h ^ c) * 16777619u;
    }
    return palette[h % std::size(palette)];
}

// colour=RRGGBB in the list overrides the group's colour.
art::Rgb pictureColour(const assets::Asset& a) {
    const std::string hex = a.option("colour");
    // A value of any other length, a missing one included, falls through to the group's colour.
    // Six characters that stoul cannot read throw and end the run.
    if (hex.size() == 6) {
        const unsigned long v = std::stoul(hex, nullptr, 16);
        // Each cast keeps the low eight bits of the shifted value: FF8000 gives 0xFF = 255, then
        // 0xFF80 cut to 0x80 = 128, then 0.
        return art::rgb(static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8),
                        static_cast<Uint8>(v));
    }
    return groupColour(a.group);
}

// The file name without folder and last extension: "a/b.c.png" gives "b.c". Without a slash
// find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is the name; without a dot
// nothing is cut off.
std::string stem(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.find_last_of('.'));
}

// The size test has to come first: with a tail longer than s the unsigned subtraction would wrap
// and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A button's pressed picture ("-1", "Selected") is its normal one darker, its disabled one
// ("-2") the normal one without colour; state=none keeps a picture whose name only looks so.
enum class State { Normal, Pressed, Greyed };

// The order of the tests decides: "okSelected-2" ends in "-2" and is Greyed before the search for
// "elected" is reached. Leaving out the first letter lets that search match both "Selected" and
// "selected".
State stateOf(const assets::Asset& a) {
    if (a.option("state") == "none") {
        return State::Normal;
    }
    const std::string s = stem(a.path);
    if (endsWith(s, "-2")) {
        return State::Greyed;
    }
    if (endsWith(s, "-1") || s.find("elected") != std::string::npos) {
        return State::Pressed;
    }
    return State::Normal;
}

// Returns the file of an installed font of exactly this family, or an empty string. Fontconfig
// answers with the nearest font it has when the family is missing, so the matched family name is
// compared with the one asked for.
std::string findFont(const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and then the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(name), family) == 0) {
        // Copied before the match is destroyed, because path and name point into memory that the
        // pattern owns.
        file = reinterpret_cast<const char*>(path);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Gives an owned 32-bit RGBA surface with all pixels clear. Parts that no cell is stored into stay
// transparent.
SurfacePtr newSurface(int w, int h) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32),
                 SDL_FreeSurface);
    if (!s) {
        throw std::runtime_error(std::string("cannot make a surface: ") + SDL_GetError());
    }
    SDL_FillRect(s.get(), nullptr, 0);
    return s;
}

// Compares case-sensitively, which is why makeSound asks for ".wav" and ".WAV" separately.
bool hasExtension(const std::string& path, const std::string& ext) {
    return path.size() >= ext.size() &&
           path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

void savePicture(SDL_Surface* s, const fs::path& file) {
    const std::string name = file.string();
    // Only ".jpg" selects JPEG, at quality 90; any other name is written as PNG. Both savers
    // return 0 on success.
    const int rc = hasExtension(name, ".jpg") ? IMG_SaveJPG(s, name.c_str(), 90)
                                              : IMG_SavePNG(s, name.c_str());
    if (rc != 0) {
        throw std::runtime_error("cannot write " + name + ": " + IMG_GetError());
    }
}

// inset=X,Y,W,H draws the shape only there and leaves the rest of the picture clear.
SDL_Rect insetRect(const assets::Asset& a) {
    const std::string inset = a.option("inset");
    if (inset.empty()) {
        return {0, 0, a.width, a.height};
    }
    SDL_Rect r{};
    // The rectangle must lie wholly inside the picture, touching the edge allowed: in a width of
    // 100, X=10 with W=90 passes and W=91 throws. Its size becomes the canvas size and its corner
    // the place where makePicture stores it.
    if (std::sscanf(inset.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 || r.x < 0 ||
        r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > a.width || r.y + r.h > a.height) {
        throw std::runtime_error("line " + std::to_string(a.line) + ": bad inset " + inset);
    }
    return r;
}

// A missing or empty option gives the fallback. Text that is no number and a number too big for
// int both throw from stoi, and are thrown again with the list line so that the entry can be
// found.
int intOption(const assets::Asset& a, const std::string& key, int fallback) {
    const std::string v = a.option(key);
    try {
        return v.empty() ? fallback : std::stoi(v);
    } catch (const std::exception&) {
        throw std::runtime_error("line " + std::to_string(a.line) + ": bad " + key + "=" + v);
    }
}

// The n-th (0-based) of a comma list.
std::string nth(const std::string& list, int n) {
    // Steps over n commas: for "a,b,c" and n = 1 the comma is at 1, so the item starts at 2 and is
    // "b". An n past the last item gives an empty string.
    size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i) {
        at = list.find(',', at);
        at = at == std::string::npos ? at : at + 1;
    }
    if (at == std::string::npos) {
        return "";
    }
    // For the last item find returns npos; the count is then huge and substr cuts it to what is
    // left.
    return list.substr(at, list.find(',', at) - at);
}

// The text on a picture: word=FILE:KEY from a string file, else label=; the file name
// itself only in the debug mode's corner tag.
class Words {
public:
    explicit Words(fs::path dir) : dir_(std::move(dir)) {}
    std::string of(const assets::Asset& a) {
        // word= wins over label=, and an unknown word throws instead of falling back to the label.
        // With neither option the caption is empty.
        const std::string word = a.option("word");
        return word.empty() ? a.option("label") : lookup(word, a.line);
    }
    // FILE:KEY, the text of KEY in strings/FILE.
    std::string lookup(const std::string& word, int line) {
        const auto colon = word.find(':');
        const std::string file = word.substr(0, colon);
        // The reference stays valid while other files are added, since map nodes do not move. A
        // string file is read on its first use and then served from here; one without entries is
        // read again on the next lookup.
        auto& entries = files_[file];
        if (entries.empty()) {
            entries = assets::loadStrings((dir_ / "strings" / file).string());
        }
        for (const auto& e : entries) {
            // The colon test guards the substr: without a colon, npos + 1 would be 0 and the whole
            // word would be taken as the key. Such a word matches nothing and ends in the
            // exception below. Of equal keys the first one wins.
            if (colon != std::string::npos && e.key == word.substr(colon + 1)) {
                return e.text;
            }
        }
        throw std::runtime_error("line " + std::to_string(line) + ": no text " + word);
    }

private:
    fs::path dir_;
    std::map<std::string, std::vector<assets::Entry>> files_;
};

// A busy spinner frame: twelve dots, the lit one going round.
void spinnerFrame(art::Canvas& c, art::Rgb colour, int frame, int frames) {
    // The largest dot has a radius of 0.17 r, so the ring reaches 0.72 * 1.17 = 0.84 of the half
    // side and stays inside the canvas.
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = std::min(cx, cy) * 0.72;
    for (int k = 0; k < 12; ++k) {
        // Steps of 30 degrees. Sine for x and minus cosine for y put dot 0 at the top and go
        // clockwise, as y grows downwards.
        const double a = k * std::numbers::pi / 6;
        // How many steps ago the light passed dot k; adding 24 keeps the remainder from going
        // negative. In frame 2 of 12, dot 2 has age 0, dot 1 has age 1 and dot 3 has (2 - 3 + 24)
        // % 12 = 11, so the tail fades behind the lit dot.
        const int age = ((frame * 12 / frames) - k + 24) % 12;
        const double light = 1.0 - age / 12.0;
        c.fill(art::circle(cx + std::sin(a) * r, cy - std::cos(a) * r, r * (0.1 + 0.07 * light)),
               art::flat(art::shade(colour, 1.0 + light)), 0.3 + 0.7 * light);
    }
}

// Half the height of the own-stake badge ("mirovel/bankerMoneyBg.png", 24 pixels) that the
// scenes lay across the middle of a betting area.
constexpr double kBadgeHalf = 12;

// A betting area of `foot` pixels of strip under its total, showing the emblem `kind` or,
// without one, the emoji.
void areaPicture(art::Canvas& c, art::Type& type, art::Rgb colour, bool big,
                 const std::string& caption, double foot, const std::string& kind,
                 const std::string& emoji) {
    // The height passed here is where the own-stake badge begins: 50 - 12 = 38 in an area 100
    // pixels high. The lambda captures by reference, so it may only be called while this function
    // runs; a named emblem wins over the emoji.
    art::areaCard(c, type, colour, big, caption, c.height() / 2.0 - kBadgeHalf, foot,
                  [&](art::Canvas& on, art::Box b) {
                      if (!kind.empty()) {
                          art::badge(on, kind, b.x + b.w / 2, b.y + b.h / 2,
                                     std::min(b.w, b.h) * 0.42, big);
                      } else {
                          art::emoji(on, type, emoji, b);
                      }
                  });
}

// One picture or one frame of a sheet: what it shows follows its options.
void drawCell(art::Canvas& c, const assets::Asset& a, int frame, int frames, art::Type& type,
              const std::string& caption) {
    // JPEG has no alpha channel, so such a picture ignores shape= and alpha= and is drawn as a
    // full opaque rectangle.
    const bool jpeg = hasExtension(a.path, ".jpg");
    const std::string shape = jpeg ? "rect" : a.option("shape", "rect");
    const double alpha = jpeg ? 1.0 : intOption(a, "alpha", 255) / 255.0;
    // Animations: the frames of a sheet, or frame=N of frames=M of a numbered series.
    const int step = frames > 1 ? frame : intOption(a, "frame", 1) - 1;
    // frame= counts from 1 and step from 0: frame=3 with frames=8 gives step 2 of 8, the same as
    // the third cell of an eight-cell sheet.
    const int steps = frames > 1 ? frames : intOption(a, "frames", 1);
    // Two clocks for animations. phase stops one step short of 1, so a loop does not show its
    // first frame twice; through reaches 1 in the last frame, for looks that run once. With 8
    // steps they end at 0.875 and 1. A single step gives 0 and avoids dividing by steps - 1 = 0.
    const double phase = steps > 1 ? static_cast<double>(step) / steps : 0;
    const double through = steps > 1 ? static_cast<double>(step) / (steps - 1) : 0;
    // emoji=A,B,... with pick=N: the N-th (wrapping), on the colour of the N-th round.
    std::string emoji = a.option("emoji");
    art::Rgb colour = pictureColour(a);
    if (const auto count = std::count(emoji.begin(), emoji.end(), ',') + 1; count > 1) {
        // With three emoji, pick=7 takes index 7 % 3 = 1, the second, and the colour of the group
        // name followed by 7 / 3 = 2. This replaces a colour= option too; a list of one emoji
        // keeps the colour found above.
        const int pick = intOption(a, "pick", 0);
        emoji = nth(emoji, static_cast<int>(pick % count));
        colour = groupColour(a.group + std::to_string(pick / count));
    }
    const bool lit = a.option("lit") == "1", dim = a.option("dim") == "1";
    // From here the first matching option decides the look and the later ones are not tried, so
    // the order of the branches is part of the list's meaning.
    if (!a.option("table").empty()) {
        art::table(c, a.option("table"), colour);
        // A captioned splash keeps its picture and title above the lowest fifth, where the
        // loading scenes lay their progress bar and caption.
        const bool titled = !caption.empty();
        if (!emoji.empty()) {
            // For 480 x 320 with a title: the side is 160 and the top 25.6, so the emoji ends at
            // 185.6; the title fills 192 to 236.8, clear of the lowest fifth, which starts at 256.
            // Without a title the emoji sits a tenth of its side above the middle.
            const double side = std::min(c.width(), c.height()) * (titled ? 0.5 : 0.55);
            const double top = titled ? c.height() * 0.08 : (c.height() - side) / 2 - side * 0.1;
            art::emoji(c, type, emoji, {(c.width() - side) / 2, top, side, side});
        }
        if (titled) {
            art::text(c, type, caption,
                      {0, c.height() * 0.6, static_cast<double>(c.width()), c.height() * 0.14},
                      static_cast<int>(c.height() * 0.1));
        }
    } else if (const int foot = intOption(a, "area", 0); foot > 0) {
        // Tested before the plain badge branch because badge= only names the emblem inside the
        // area here; the other way round such an entry would lose its betting area.
        areaPicture(c, type, colour, a.option("size") != "small", caption, foot, a.option("badge"),
                    emoji);
    } else if (!a.option("chip").empty()) {
        // chip= counts from 1, while index counts from 0 and also picks the matching entry of
        // faces=. With fewer faces than that the face text is empty.
        const int index = intOption(a, "chip", 1) - 1;
        art::chip(c, type, index, nth(a.option("faces"), index));
    } else if (!a.option("badge").empty()) {
        // look= chooses how the emblem is shown; without one, or with a look not named in this
        // branch, it goes on a card with the caption.
        const std::string kind = a.option("badge");
        if (a.option("look") == "flag") {
            art::flag(c, kind, phase);
        } else if (a.option("look") == "car") {
            art::car(c, kind, phase);
        } else if (a.option("look") == "icon") {
            art::panel(c, shape, colour, 1);
            art::badge(c, kind, c.width() / 2.0, c.height() / 2.0, c.width() * 0.3,
                       a.option("size") != "small");
        } else {
            art::badgeCard(c, type, kind, colour, a.option("size") != "small", caption);
        }
    } else if (!emoji.empty() && a.option("look") == "show") {
        art::show(c, type, emoji, colour, phase);
    } else if (!emoji.empty() || lit || dim) {
        // Also reached without an emoji: lit=1 or dim=1 alone is enough for a card.
        art::emojiCard(c, type, shape, emoji, colour, caption, lit, dim);
    } else if (!a.option("lamp").empty()) {
        art::lamp(c, colour);
    } else if (a.option("look") == "curtain") {
        art::curtain(c, through);
    } else if (a.option("look") == "burst") {
        art::burst(c, colour, through);
    } else if (a.option("look") == "star") {
        art::starFrame(c, colour, through);
    } else if (a.option("look") == "halo") {
        art::halo(c, colour);
    } else if (a.option("look") == "spinner") {
        // Takes step and steps, not frame and frames, so that a numbered series of single pictures
        // turns just as a sheet does.
        spinnerFrame(c, colour, step, steps);
    } else if (a.option("cells") == "index") {
        art::text(c, type, std::to_string(frame),
                  {0, 0, static_cast<double>(c.width()), static_cast<double>(c.height())},
                  c.height(), {255, 226, 120});
    } else {
        // The cells of a sheet run from 0.75 to 1.25 of the colour's brightness so that they can
        // be told apart: five cells get 0.75, 0.875, 1, 1.125 and 1.25. The condition also keeps
        // frames - 1 from being 0.
        art::panel(c, shape,
                   frames > 1 ? art::shade(colour, 0.75 + 0.5 * frame / (frames - 1)) : colour,
                   alpha);
        // Without font= the size is two fifths of the height, held between 6 and 28: a height of
        // 40 gives 16, a height of 100 gives 28.
        art::text(c, type, caption, {2, 0, c.width() - 4.0, static_cast<double>(c.height())},
                  intOption(a, "font", std::clamp(c.height() * 2 / 5, 6, 28)));
        // The panel has already taken alpha, so running on into the scale below would fade it a
        // second time and the caption with it.
        return;
    }
    // A plain panel fades its fill only; every other look fades as a whole.
    if (alpha < 1) {
        c.scale(1, 1, alpha);
    }
}

// marks=X,Y,W,H,GROUP,TEXT[,EMOJI];... lays fields of their own colour group over a
// background, so a table shows its places: an emoji card with the text under it, or the
// text alone ('_' stands for a blank, "@FILE:KEY" for a text of the string files). The group
// "well" is a dark sunken field for a value the scene writes there; with areas=FOOT a mark
// with a text and an emoji is a betting area (see areaPicture).
void drawMarks(art::Canvas& c, const assets::Asset& a, art::Type& type, Words& words) {
    const int areaFoot = intOption(a, "areas", 0);
    std::stringstream marks(a.option("marks"));
    for (std::string mark; std::getline(marks, mark, ';');) {
        SDL_Rect r{};
        char group[32] = {};
        char text[64] = {};
        char emoji[32] = {};
        // The widths are one less than the buffers, leaving room for the closing zero, and count
        // bytes, not characters. n is 6 without an emoji and 7 with one. A bracket conversion
        // needs at least one character, so an empty text fails here and a blank has to be written
        // as '_'.
        const int n = std::sscanf(mark.c_str(), "%d,%d,%d,%d,%31[^,],%63[^,],%31s", &r.x, &r.y,
                                  &r.w, &r.h, group, text, emoji);
        if (n < 6 || r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > a.width ||
            r.y + r.h > a.height) {
            throw std::runtime_error("line " + std::to_string(a.line) + ": bad mark " + mark);
        }
        std::string label = text;
        // Text from a string file is used as it stands; only text written in the mark itself has
        // its underscores turned into blanks.
        if (label[0] == '@') {
            label = words.lookup(label.substr(1), a.line);
        } else {
            std::replace(label.begin(), label.end(), '_', ' ');
            if (label.find_first_not_of(' ') == std::string::npos) {
                // A text of blanks only counts as no text, so with areas= set the mark becomes an
                // emoji card and not a betting area.
                label.clear();
            }
        }
        // Each field gets a canvas of its own, so the painters work from (0, 0) and anything
        // outside the field is cut off before it is pasted.
        art::Canvas field(r.w, r.h);
        if (std::strcmp(group, "well") == 0) {
            // One pixel in from the border on each side, which leaves room for the soft edge and
            // for most of the 1.5 pixel rim drawn on it.
            const art::Shape well =
                art::roundRect(1, 1, r.w - 2, r.h - 2, std::min(r.w, r.h) / 4.0);
            field.fill(well, art::vertical({8, 8, 14}, {34, 34, 46}, 0, r.h), 0.88);
            field.fill(art::ring(well, 1.5), art::flat({0, 0, 0}), 0.6);
        } else if (n == 7 && areaFoot > 0 && !label.empty()) {
            areaPicture(field, type, groupColour(group), true, label, areaFoot, "", emoji);
        } else if (n == 7) {
            art::emojiCard(field, type, "round", emoji, groupColour(group), label, false, false);
        } else {
            art::panel(field, "round", groupColour(group), 1);
            art::text(field, type, label, {2, 0, r.w - 4.0, static_cast<double>(r.h)},
                      std::clamp(r.h * 2 / 5, 6, 28));
        }
        c.paste(field, r.x, r.y);
    }
}

// Draws the cells one by one on canvases of their own and stores them into one surface, which is
// saved at the end. In a cell the order is look, marks, button state, name tag, and each step
// works on what the earlier ones left.
void makePicture(const assets::Asset& a, const fs::path& file, art::Type& type, Words& words,
                 bool debug) {
    SurfacePtr s = newSurface(a.width, a.height);
    const bool jpeg = hasExtension(a.path, ".jpg");
    // Whole-number division: a width of 100 in 3 columns gives cells of 33, and the last pixel
    // column is left clear.
    const int cw = a.width / a.cols, ch = a.height / a.rows;
    const int frames = a.cols * a.rows;
    const std::string caption = words.of(a);
    for (int i = 0; i < frames; ++i) {
        // Cells run row by row: with 4 columns, i = 5 is column 1 of row 1. inset= is only read
        // for a single picture.
        const SDL_Rect cell =
            frames == 1 ? insetRect(a) : SDL_Rect{i % a.cols * cw, i / a.cols * ch, cw, ch};
        art::Canvas c(cell.w, cell.h);
        // Only the look is skipped; marks and the debug name are still drawn on the clear canvas.
        if (a.option("alpha") != "0") {  // a clear picture: touch areas and invisible tracks
            drawCell(c, a, i, frames, type, caption);
        }
        if (frames == 1) {
            drawMarks(c, a, type, words);
        }
        // Comes after the marks so that they darken or lose their colour together with the
        // background.
        switch (stateOf(a)) {
            case State::Pressed:
                c.scale(0.7, 1);
                break;
            case State::Greyed:
                c.scale(0.85, 0, 0.85);
                break;
            case State::Normal:
                break;
        }
        // After the state change, so that the tag is not darkened or greyed with the picture.
        if (debug) {
            art::nameTag(c, type,
                         frames == 1 ? stem(a.path) : stem(a.path) + " " + std::to_string(i));
        }
        c.store(s.get(), cell.x, cell.y, jpeg);
    }
    savePicture(s.get(), file);
}

// A run of notes (Hz), each with a short attack and a decay, as mono samples in -1..1.
std::vector<float> synthesize(const assets::Asset& a) {
    std::vector<double> notes;
    // For a sound the group field holds the comma list of notes. The bound includes size() so that
    // the item after the last comma is read: "440" ends at 3, at becomes 4 and the loop stops. An
    // empty item makes stod throw, so notes is never empty when it divides below.
    for (size_t at = 0; at <= a.group.size();) {
        const auto comma = std::min(a.group.find(',', at), a.group.size());
        notes.push_back(std::stod(a.group.substr(at, comma - at)));
        at = comma + 1;
    }
    const size_t total = static_cast<size_t>(a.durationMs) * kSampleRate / 1000;
    // At least 1, as a sound with fewer samples than notes would otherwise divide by zero in the
    // loop.
    const size_t per = std::max<size_t>(1, total / notes.size());
    std::vector<float> out(total);
    for (size_t i = 0; i < total; ++i) {
        // The division may leave samples over: 11025 for two notes gives 5512 each, and sample
        // 11024 would ask for note 2. It is held at the last note.
        const size_t n = std::min(i / per, notes.size() - 1);
        const double t = static_cast<double>(i % per) / kSampleRate;
        const double len = static_cast<double>(per) / kSampleRate;
        // The level rises over 10 ms and falls over the last 30 ms of a note; without these ramps
        // each change of note would click. Between them the exponential sinks towards exp(-2),
        // about 0.14.
        const double attack = std::min(1.0, t / 0.01);
        const double release = std::min(1.0, (len - t) / 0.03);
        const double env = attack * std::max(0.0, release) * std::exp(-2.0 * t / len);
        const double phase = 2.0 * std::numbers::pi * notes[n] * t;
        // A second harmonic at 0.3 gives the tone some body. The sum cannot pass 0.4 * 1.3 = 0.52,
        // which keeps the conversion to 16 bits in wavData within range.
        out[i] = static_cast<float>(0.4 * env * (std::sin(phase) + 0.3 * std::sin(2 * phase)));
    }
    return out;
}

// Writes the lowest byte first whatever the host's byte order: 0x1234 in two bytes becomes 34 12.
void putLE(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

std::string wavData(const std::vector<float>& samples) {
    std::string out = "RIFF";
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    // The RIFF size counts what follows this field: 36 bytes of header and the samples, so the
    // file is 8 bytes longer than the value.
    putLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, 1, 2);  // mono
    putLE(out, kSampleRate, 4);
    // Bytes per second, then bytes per sample frame and bits per sample. All three follow from
    // 16-bit mono and must change together with the two bytes written for each sample.
    putLE(out, kSampleRate * 2, 4);
    putLE(out, 2, 2);
    putLE(out, 16, 2);
    out += "data";
    putLE(out, dataBytes, 4);
    for (float v : samples) {
        // The value is cut towards zero: 0.5 gives 16383, the bytes FF 3F. Going through int16
        // first gives negative samples their two's complement form.
        putLE(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)), 2);
    }
    return out;
}

#ifdef KOVI_HAVE_VORBIS
// Encodes mono samples as an Ogg Vorbis stream in memory: samples go into the analysis, blocks
// come out as packets, packets are gathered into pages and pages are appended to out.
std::string oggData(const std::vector<float>& samples) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kSampleRate, 0.3f) != 0) {
        throw std::runtime_error("vorbis encoder refused its settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4B4F5649);  // fixed serial: the same input gives the same file

    std::string out;
    ogg_page page;
    // A page only points into the stream's buffers, which the next call on the stream may reuse,
    // so its bytes are copied at once.
    auto writePage = [&out, &page] {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    // A Vorbis stream must open with these three packets in this order: identification, comments,
    // codebooks.
    ogg_packet id, comm, code;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comm, &code);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comm);
    ogg_stream_packetin(&stream, &code);
    // Flush, not pageout, forces out pages that are not full, so that the audio starts on a fresh
    // page as the format demands.
    while (ogg_stream_flush(&stream, &page) != 0) {
        writePage();
    }

    constexpr size_t kChunk = 1024;
    for (size_t at = 0;; at += kChunk) {
        // After the last samples one more round runs with n = 0: 2500 samples go in as 1024, 1024,
        // 452 and 0. Writing 0 tells the encoder that the input has ended, and the rest then comes
        // out with the end-of-stream mark.
        const size_t n = at < samples.size() ? std::min(kChunk, samples.size() - at) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), n, buffer[0]);
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        bool ended = false;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here because the block goes through the bitrate manager, which
            // hands the packets out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage();
                    ended = ended || ogg_page_eos(&page) != 0;
                }
            }
        }
        if (n == 0 || ended) {
            break;
        }
    }
    // Taken down from the user to the used: the block refers to the dsp state and that to info, so
    // info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
#endif

void writeBytes(const fs::path& file, const std::string& bytes) {
    // Binary mode keeps line ends in the data from being translated. The folder must exist
    // already; main creates it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in its fail state, so this one test covers it together
    // with a failed write.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// The extension decides the format: WAV for the two spellings tested, otherwise Ogg Vorbis when
// the encoder is built in.
void makeSound(const assets::Asset& a, const fs::path& file) {
    const std::vector<float> samples = synthesize(a);
    if (hasExtension(a.path, ".wav") || hasExtension(a.path, ".WAV")) {
        writeBytes(file, wavData(samples));
        return;
    }
#ifdef KOVI_HAVE_VORBIS
    writeBytes(file, oggData(samples));
#else
    // The mixer tells formats by their first bytes, so WAV data plays under any name.
    std::fprintf(stderr, "assetgen: no vorbis encoder, %s holds WAV data\n", a.path.c_str());
    writeBytes(file, wavData(samples));
#endif
}

void makeStrings(const assets::Asset& a, const fs::path& listDir, const fs::path& file) {
    eng::PlistDict dict;
    for (const auto& e : assets::loadStrings((listDir / a.option("from")).string())) {
        // emplace keeps the first entry and reports the second, so a repeated key stops the run
        // instead of losing a text unseen.
        if (!dict.emplace(e.key, e.text).second) {
            throw std::runtime_error(a.option("from") + ": key " + e.key + " given twice");
        }
    }
    writeBytes(file, eng::plistToXml(dict));
}

// Exit code 2 means a wrong call, while main returns 1 for a run that failed.
int usage() {
    std::fprintf(stderr, "usage: assetgen [--debug] LIST OUTDIR [PATH-PREFIX]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Recognised only as the first argument; it is then removed so that the positions below are
    // the same with and without it.
    const bool debug = !args.empty() && args[0] == "--debug";
    if (debug) {
        args.erase(args.begin());
    }
    if (args.size() < 2 || args.size() > 3) {
        return usage();
    }
    const fs::path listFile = args[0];
    const fs::path outDir = args[1];
    const std::string prefix = args.size() == 3 ? args[2] : "";
    try {
        const auto list = assets::loadList(listFile.string());
        if (TTF_Init() != 0) {
            throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
        }
        FcInit();
        // Text cannot be drawn without this font, so its absence ends the run; the result for the
        // emoji font is passed on unchecked, empty or not.
        const std::string textFont = findFont("WenQuanYi Micro Hei");
        if (textFont.empty()) {
            throw std::runtime_error("no WenQuanYi Micro Hei font (fonts-wqy-microhei)");
        }
        int made = 0;
        {
            // The inner block ends the life of type and words before TTF_Quit and FcFini, as
            // SDL_ttf fonts have to be closed before the library is shut down.
            art::Type type(textFont, findFont("Noto Color Emoji"));
            Words words(listFile.parent_path());
            for (const auto& a : list) {
                // rfind with position 0 only tests the start of the path. The empty default prefix
                // matches each path, so the whole list is made.
                if (a.path.rfind(prefix, 0) != 0) {
                    continue;
                }
                const fs::path file = outDir / a.path;
                fs::create_directories(file.parent_path());
                switch (a.kind) {
                    // One function serves both kinds, as a single picture is a sheet of one cell.
                    case assets::Kind::Picture:
                    case assets::Kind::Frames:
                        makePicture(a, file, type, words, debug);
                        break;
                    case assets::Kind::Sound:
                        makeSound(a, file);
                        break;
                    case assets::Kind::Strings:
                        makeStrings(a, listFile.parent_path(), file);
                        break;
                    case assets::Kind::File:
                        // Copied byte for byte; from= is relative to the folder of the list, not
                        // to the working directory.
                        writeBytes(file, assets::readFile(
                                             (listFile.parent_path() / a.option("from")).string()));
                        break;
                }
                ++made;
            }
        }
        TTF_Quit();
        FcFini();
        std::printf("assetgen: %d assets written under %s\n", made, outDir.c_str());
    } catch (const std::exception& e) {
        // The first failure stops the run. Files finished before it stay on disk, and the entries
        // after it are not made.
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
