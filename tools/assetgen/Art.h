#pragma once
// What the generated pictures show: raised panels and buttons with their word, colour emoji
// on cards, the car game's drawn badges, chip tokens, lamps with their glow, table
// backgrounds, waving flags, cars, curtains and bursts. Each draws into a canvas of one
// picture (or one frame of a sheet).
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <string>

#include "Canvas.h"

namespace art {

// The two fonts: the text font (with CJK) and the colour emoji font, opened on demand.
class Type {
public:
    Type(std::string textFont, std::string emojiFont);
    ~Type();
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    TTF_Font* text(int size);
    // The emoji of the hex code points ("1F405", "1F3CE+FE0F") at the font's own size.
    SDL_Surface* emoji(const std::string& codes);

private:
    std::string textFile_, emojiFile_;
    std::map<int, TTF_Font*> fonts_;
    TTF_Font* emojiFont_ = nullptr;
    std::map<std::string, SDL_Surface*> emoji_;
};

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

// White text with a dark outline, as large as fits `box` (at most `size` pixels high),
// centred in it.
void text(Canvas& c, Type& type, const std::string& s, Box box, int size,
          Rgb colour = {255, 255, 255});
// Small dark-on-light name in the top-left corner (the generator's debug mode).
void nameTag(Canvas& c, Type& type, const std::string& s);

// A plain picture: rect, round, circle or outline, shaded as a raised surface.
void panel(Canvas& c, const std::string& shape, Rgb colour, double alpha);
// An emoji centred in `box`, fitted to its smaller side times `fill`.
void emoji(Canvas& c, Type& type, const std::string& codes, Box box, double fill = 1,
           double tint = 1, double saturation = 1);
// A card of the area's colour, raised, with the emoji on it; `lit` adds a glow round it and
// brightens it, `dim` dulls it (the unlit lamps of a ring).
void emojiCard(Canvas& c, Type& type, const std::string& shape, const std::string& codes,
               Rgb colour, const std::string& caption, bool lit, bool dim);
// A show frame: the emoji over turning rays, bobbing with `phase` (0-1).
void show(Canvas& c, Type& type, const std::string& codes, Rgb colour, double phase);

// The car game's emblems: crest, shield, star and wing.
Rgb emblemColour(const std::string& kind);
Shape emblemShape(const std::string& kind, double cx, double cy, double s);
// One emblem with its ring (gold when `big`, silver otherwise).
void badge(Canvas& c, const std::string& kind, double cx, double cy, double s, bool big);
// A betting area or a track position: card, badge and (if any) the multiplier text.
void badgeCard(Canvas& c, Type& type, const std::string& kind, Rgb colour, bool big,
               const std::string& caption);
// A betting area whose labels lie over it: the scenes put the own-stake badge across its
// middle and the area total along its bottom. So the picture (drawn by `picture` into the box
// it is given) and the multiplier sit side by side in the band of `top` pixels above the
// badge, a dark strip of `foot` pixels carries the total, and a faint copy of the picture
// fills the middle, where the chips land.
void areaCard(Canvas& c, Type& type, Rgb colour, bool big, const std::string& caption, double top,
              double foot, const std::function<void(Canvas&, Box)>& picture);
void flag(Canvas& c, const std::string& kind, double phase);
void car(Canvas& c, const std::string& kind, double phase);

// A chip token: its colour by its place in the chip table, its value on it.
void chip(Canvas& c, Type& type, int index, const std::string& value);
// A lit frame of the lamp's colour over a track position, its middle clear.
void lamp(Canvas& c, Rgb colour);
// Backgrounds: "felt" (a table with a wooden rim), "wood" or "gradient".
void table(Canvas& c, const std::string& style, Rgb colour);
// Curtains drawn apart by `open` (0 closed, 1 open).
void curtain(Canvas& c, double open);
// Sparkles flying out, `phase` 0-1.
void burst(Canvas& c, Rgb colour, double phase);
// A gold five-pointed star that swells, turns a little and glows, `phase` 0-1.
void starFrame(Canvas& c, Rgb colour, double phase);
// A soft round light with rays.
void halo(Canvas& c, Rgb colour);

}  // namespace art
