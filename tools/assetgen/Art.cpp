/*
 * Draws the pictures of a game table onto a Canvas the caller supplies: cards, chips, badges,
 * table surfaces and the frames of small animations. A Shape is a function of a point that is
 * negative inside and grows with the distance outside, and a fill colours it through a second
 * function of the point, so a picture is a stack of fills in which later ones cover earlier ones.
 * Sizes derive mostly from the canvas width and height, so one function serves many formats. The
 * animated pictures take a phase from 0 to 1 and keep nothing between frames. The one lasting
 * state is the fonts and emoji surfaces that Type caches, which the caller passes to whatever
 * writes text or draws emoji.
 */
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace art {
namespace {

constexpr double kPi = std::numbers::pi;

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// UTF-8 of hex code points joined by '+'.
std::string utf8(const std::string& codes) {
    // "2660+FE0F" becomes the bytes E2 99 A0 EF B8 8F: both code points lie between 0x800 and
    // 0xFFFF, so each takes three bytes.
    std::string out;
    size_t at = 0;
    while (at < codes.size()) {
        // After the last '+' find gives npos, which min turns into the string's length. The piece
        // then runs to the end, and at = plus + 1 ends the loop.
        const size_t plus = std::min(codes.find('+', at), codes.size());
        // stoul throws on a piece with no hex digits, so an empty piece between two '+' raises an
        // exception rather than being dropped.
        const unsigned long cp = std::stoul(codes.substr(at, plus - at), nullptr, 16);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        at = plus + 1;
    }
    return out;
}

// A stable pseudo-random value in 0-1 for a pixel (grain, not noise of the run).
double hash(int x, int y, int seed) {
    // The casts to unsigned come before the multiplications because unsigned overflow wraps by
    // definition, while signed overflow is undefined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// "circle" gives an ellipse that touches all four sides of an oblong cell, and a name other than
// "circle" or "round" gives square corners. The inset comes off the corner radius too, so the
// inner outline stays parallel to the outer one: a 120 x 120 "round" cell has radius 30, and with
// inset 10 it has radius 20.
Shape cellShape(const std::string& shape, double w, double h, double inset = 0) {
    if (shape == "circle") {
        return ellipse(w / 2, h / 2, w / 2 - inset, h / 2 - inset);
    }
    const double radius = shape == "round" ? std::min(w, h) / 4 : 0;
    return roundRect(inset, inset, w - 2 * inset, h - 2 * inset, std::max(0.0, radius - inset));
}

// A raised surface: light from above, a darker rim and a gloss on its upper half.
void raised(Canvas& c, const Shape& body, Rgb colour, double alpha, double top, double bottom) {
    // The three fills build on each other: the body's gradient, the gloss over it, and the rim
    // last so that the gloss can't lighten it. The gradient runs from top to bottom, which must be
    // the body's own extent for the shading to span it.
    c.fill(body, vertical(shade(colour, 1.3), shade(colour, 0.72), top, bottom), alpha);
    const double h = bottom - top;
    // Big panels get less gloss: on a dialog a strong one reads as a stripe.
    const double gloss = h > 150 ? 0.06 : 0.16;
    // The ellipse is centred on the top edge with half the body's height as its radius, so only
    // its lower half shows and it ends at mid-height. It is placed by the canvas width, so the
    // body is expected to be centred across the canvas.
    c.fill(meet(grow(body, -2), ellipse(c.width() / 2.0, top, c.width() * 0.75, h * 0.5)),
           flat({255, 255, 255}), gloss * alpha);
    // The path is moved in by half the line's width. The alpha never drops below 0.75, so a nearly
    // transparent panel still has a clear edge.
    c.fill(ring(grow(body, -0.75), 1.5), flat(shade(colour, 0.45)), std::max(alpha, 0.75));
}

// Gold marks the "big" variant of badges and cards, silver the ordinary one.
const Rgb kGold{246, 206, 92};
const Rgb kSilver{214, 220, 232};

}  // namespace

// No font is opened here. A wrong path shows up as an exception from the first text() or emoji()
// call that needs it.
Type::Type(std::string textFont, std::string emojiFont)
    : textFile_(std::move(textFont)), emojiFile_(std::move(emojiFont)) {}

// Type owns every font and surface it has handed out, so those pointers end with it. TTF_CloseFont
// needs SDL_ttf still running, so a Type has to be destroyed before TTF_Quit.
Type::~Type() {
    for (auto& [size, font] : fonts_) {
        TTF_CloseFont(font);
    }
    if (emojiFont_) {
        TTF_CloseFont(emojiFont_);
    }
    for (auto& [codes, s] : emoji_) {
        SDL_FreeSurface(s);
    }
}

// Each size is opened once and then shared by every caller, so a caller that changes a font's
// settings must put them back. When opening fails the slot stays null, and the next call for that
// size tries again.
TTF_Font* Type::text(int size) {
    auto& font = fonts_[size];
    if (!font) {
        font = TTF_OpenFont(textFile_.c_str(), size);
        if (!font) {
            throw std::runtime_error("cannot open " + textFile_ + ": " + TTF_GetError());
        }
    }
    return font;
}

// The surface is cached under the exact code string and stays owned by Type, so callers must not
// free it. A missing emoji font matters only once an emoji is asked for; text works without one.
SDL_Surface* Type::emoji(const std::string& codes) {
    auto& s = emoji_[codes];
    if (!s) {
        if (emojiFile_.empty()) {
            throw std::runtime_error("no Noto Color Emoji font (fonts-noto-color-emoji)");
        }
        if (!emojiFont_) {
            // A bitmap font: the size given picks its one strike (136 x 128 pixels).
            emojiFont_ = TTF_OpenFont(emojiFile_.c_str(), 0);
            if (!emojiFont_) {
                throw std::runtime_error("cannot open " + emojiFile_ + ": " + TTF_GetError());
            }
        }
        s = TTF_RenderUTF8_Blended(emojiFont_, utf8(codes).c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) {
            throw std::runtime_error("cannot draw emoji " + codes + ": " + TTF_GetError());
        }
    }
    return s;
}

// Writes one line centred in the box with a dark outline, using the largest size up to `size` that
// fits. Boxes lower than 8 pixels are left empty.
void text(Canvas& c, Type& type, const std::string& s, Box box, int size, Rgb colour) {
    if (s.empty() || box.h < 8) {
        return;
    }
    int tw = 0, th = 0;
    // Each size tried is opened through the cache, so the search costs little on later calls. It
    // stops at 6 whether or not the text fits, so a long string in a narrow box can run past its
    // sides.
    for (size = std::max(size, 6);; --size) {
        TTF_SizeUTF8(type.text(size), s.c_str(), &tw, &th);
        // The width keeps 2 pixels spare for the outline, while the height may exceed the box by
        // 2: a 40 x 20 box takes text up to 38 wide and 22 high.
        if ((tw <= box.w - 2 && th <= box.h + 2) || size <= 6) {
            break;
        }
    }
    TTF_Font* font = type.text(size);
    const int outline = size >= 14 ? 2 : 1;
    TTF_SetFontOutline(font, outline);
    SurfacePtr back(TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{0, 0, 0, 255}),
                    SDL_FreeSurface);
    // The font is the cached one, so the outline has to go back to 0 before the plain letters are
    // drawn. Left set, it would also change every later measurement and drawing at this size.
    TTF_SetFontOutline(font, 0);
    SurfacePtr front(TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255}),
                     SDL_FreeSurface);
    if (!back || !front) {
        throw std::runtime_error(std::string("cannot draw text: ") + TTF_GetError());
    }
    // The outlined surface is the larger of the two, so it is the one centred. The plain letters
    // then move right and down by the outline width, which puts them in the middle of their dark
    // edge.
    const int x = static_cast<int>(std::lround(box.x + (box.w - back->w) / 2));
    const int y = static_cast<int>(std::lround(box.y + (box.h - back->h) / 2));
    c.drawMask(back.get(), x, y, {30, 20, 10}, 0.85);
    c.drawMask(front.get(), x + outline, y + outline, colour);
}

// The size follows the canvas height alone, so a 50-pixel canvas gives size 10, and a long name is
// not shrunk to the width. Where text() throws when nothing can be rendered, this leaves the
// canvas as it is.
void nameTag(Canvas& c, Type& type, const std::string& s) {
    const int size = std::clamp(c.height() / 5, 6, 12);
    SurfacePtr t(TTF_RenderUTF8_Blended(type.text(size), s.c_str(), SDL_Color{255, 255, 255, 255}),
                 SDL_FreeSurface);
    if (!t) {
        return;
    }
    // The plate leaves 3 pixels beside the letters and 1 above and below: it starts at 2, 2 and
    // the letters at 5, 3.
    c.fill(roundRect(2, 2, t->w + 6, t->h + 2, 3), flat({255, 255, 220}), 0.85);
    c.drawMask(t.get(), 5, 3, {0, 0, 0});
}

void panel(Canvas& c, const std::string& shape, Rgb colour, double alpha) {
    const double w = c.width(), h = c.height();
    if (shape == "outline") {
        // The line is a sixteenth of the shorter side, at least 2 pixels. Its path runs half that
        // width in from the edge: on a 64 x 64 canvas the line is 4 wide and the path starts at 2.
        const double width = std::max(2.0, std::min(w, h) / 16);
        const Shape frame =
            ring(roundRect(width / 2, width / 2, w - width, h - width, width), width);
        c.fill(frame, vertical(shade(colour, 1.4), shade(colour, 0.8), 0, h), alpha);
        return;
    }
    raised(c, cellShape(shape, w, h), colour, alpha, 0, h);
}

void emoji(Canvas& c, Type& type, const std::string& codes, Box box, double fill, double tint,
           double saturation) {
    SDL_Surface* e = type.emoji(codes);
    // The longer side of the emoji is scaled to `side` and the other follows, which keeps the
    // proportions: a 136 x 128 surface with side 68 is drawn 68 x 64.
    const double side = std::min(box.w, box.h) * fill;
    const double w = side * e->w / std::max(e->w, e->h), h = side * e->h / std::max(e->w, e->h);
    c.draw(e, box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h, 1, tint, saturation);
}

// The glow or shadow is painted first because it lies partly under the card. When both flags are
// set, lit decides the card's colour and light, while dim still dulls the emoji.
void emojiCard(Canvas& c, Type& type, const std::string& shape, const std::string& codes,
               Rgb colour, const std::string& caption, bool lit, bool dim) {
    const double w = c.width(), h = c.height();
    // Lit and dim cards shrink by the same inset, a twelfth of the shorter side, so a 96-pixel
    // card loses 8 on each side. For a lit card that margin is where the glow shows.
    const double inset = lit || dim ? std::max(3.0, std::min(w, h) / 12) : 1;
    const Shape card = cellShape(shape, w, h, inset);
    if (lit) {
        c.glow(card, {255, 236, 140}, inset + 1, 0.95);
        colour = shade(colour, 1.35);
    } else if (dim) {
        colour = shade(colour, 0.7);
    } else {
        c.shadow(card, 0, std::max(1.0, h / 40), std::max(2.0, h / 20), 0.35);
    }
    raised(c, card, colour, 1, inset, h - inset);
    if (lit) {
        c.fill(ring(grow(card, -1.5), 3), flat({255, 244, 190}), 0.9);
    }
    Box art{inset, inset, w - 2 * inset, h - 2 * inset};
    if (!caption.empty()) {
        // The caption takes the bottom 26% of the card, at least 12 pixels. The emoji's box gives
        // up only 90% of that band, so the two may overlap slightly. A 100-pixel card with inset 1
        // has 98 to share: the band takes about 25.5 and the emoji keeps about 75.
        const double band = std::max(12.0, art.h * 0.26);
        text(c, type, caption, {art.x + 2, art.y + art.h - band - 1, art.w - 4, band},
             static_cast<int>(band));
        art.h -= band * 0.9;
    }
    if (!codes.empty()) {
        emoji(c, type, codes, art, caption.empty() ? 0.86 : 0.92, dim ? 0.75 : 1, dim ? 0.55 : 1);
    }
}

void show(Canvas& c, Type& type, const std::string& codes, Rgb colour, double phase) {
    const double w = c.width(), h = c.height();
    const double cx = w / 2, cy = h / 2;
    // Over a cycle this goes from 0 to kPi / 3, a whole multiple of the kPi / 6 between rays, so
    // the last frame runs into the first without a jump.
    const double turn = phase * 2 * kPi / 6;
    // Twelve rays turning one ray a cycle, brighter towards the middle.
    const Shape rays = [=](double x, double y) {
        const double a = std::atan2(y - cy, x - cx) + turn;
        // fmod keeps the sign of its argument, so 8 * kPi is added to make it positive. That is a
        // whole number of ray spacings and moves nothing. What remains is the angle from the
        // middle of the nearest ray, between -kPi / 12 and kPi / 12.
        const double sector = std::fmod(a + 8 * kPi, kPi / 6) - kPi / 12;
        // An angle times the distance from the centre is a length in pixels, which is what a Shape
        // has to return. Without that factor the edges would blur more the further out they lie.
        return std::abs(sector) * std::hypot(x - cx, y - cy) - 0.12 * std::hypot(x - cx, y - cy);
    };
    c.fill(meet(rays, circle(cx, cy, std::min(w, h) * 0.55)), flat(shade(colour, 1.5)), 0.5);
    // A flat light behind it (a soft glow would double the file).
    c.fill(circle(cx, cy, std::min(w, h) * 0.36), flat({255, 245, 200}), 0.35);
    c.fill(circle(cx, cy, std::min(w, h) * 0.26), flat({255, 250, 225}), 0.4);
    // The emoji sways once and pulses twice in a cycle. Both are sines over whole turns, so they
    // too match at phase 0 and 1.
    const double bob = std::sin(phase * 2 * kPi) * h * 0.04;
    const double size = 0.78 + 0.06 * std::sin(phase * 4 * kPi);
    emoji(c, type, codes, {0, bob, w, h}, size);
}

// An unknown kind falls through to the shield's green, and emblemShape falls through to the
// shield's outline, so colour and form still agree. A new kind has to be added to both.
Rgb emblemColour(const std::string& kind) {
    if (kind == "crest") {
        return {214, 48, 49};
    }
    if (kind == "star") {
        return {247, 183, 35};
    }
    if (kind == "wing") {
        return {52, 152, 219};
    }
    return {39, 174, 96};  // shield
}

// The outlines are written in units of s around the centre, with y growing downwards. They reach
// roughly s to each side, the wings about 1.24 s, so callers need to leave that much room.
Shape emblemShape(const std::string& kind, double cx, double cy, double s) {
    auto pt = [&](double x, double y) { return Point{cx + x * s, cy + y * s}; };
    if (kind == "star") {
        return star(cx, cy + 0.08 * s, 1.05 * s, 0.45 * s, 5);
    }
    if (kind == "crest") {
        // A crown: three spikes over a band, a pearl on each tip.
        Shape crown = polygon({pt(-0.95, 0.7), pt(-0.95, -0.55), pt(-0.48, 0.0), pt(0, -0.85),
                               pt(0.48, 0.0), pt(0.95, -0.55), pt(0.95, 0.7)});
        for (double x : {-0.95, 0.0, 0.95}) {
            // These heights repeat the spike tips of the polygon above; changing one without the
            // other would detach the pearls.
            const double y = x == 0 ? -0.85 : -0.55;
            crown = unite(crown, circle(cx + x * s, cy + y * s, 0.16 * s));
        }
        return crown;
    }
    if (kind == "wing") {
        // Two wings of four feathers fanning out from a small round body, the upper ones
        // longest, each with a rounded covert over its root.
        Shape wings = circle(cx, cy, 0.2 * s);
        const double angles[] = {-0.62, -0.3, 0.02, 0.34};
        const double lengths[] = {1.1, 1.0, 0.84, 0.66};
        for (double side : {-1.0, 1.0}) {
            for (int k = 0; k < 4; ++k) {
                // Angles are in radians, and a negative one lifts the feather because y grows
                // downwards. Each ellipse is centred half its length out from the root, so longer
                // feathers reach further while the roots stay together. Multiplying by `side`
                // mirrors both the position and the tilt.
                const double a = angles[k], half = lengths[k] * s / 2;
                const double fx = cx + side * (0.14 * s + half * std::cos(a));
                const double fy = cy - 0.06 * s + half * std::sin(a);
                wings = unite(wings, ellipse(fx, fy, half, 0.16 * s, side * a));
            }
            wings = unite(wings, ellipse(cx + side * 0.34 * s, cy - 0.18 * s, 0.34 * s, 0.22 * s,
                                         side * -0.4));
        }
        return wings;
    }
    // shield: flat top, straight sides, curving to a point.
    std::vector<Point> v = {pt(-0.85, -0.9), pt(0.85, -0.9)};
    // A quadratic Bezier curve from the end of the straight side (0.85, -0.1) to the point (0, 1).
    // Half way, at t = 0.5, it passes about (0.62, 0.53).
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        const double x = 0.85 * (1 - t) * (1 - t) + 2 * 0.85 * (1 - t) * t * 0.95;
        const double y = -0.1 * (1 - t) * (1 - t) + 2 * (1 - t) * t * 0.6 + t * t * 1.0;
        v.push_back(pt(x, y));
    }
    // The left side is the same curve mirrored and walked back up, so the polygon's corners stay
    // in order. It starts at 9 because the bottom point is already in the list.
    for (int i = 9; i >= 0; --i) {
        const double t = i / 10.0;
        const double x = 0.85 * (1 - t) * (1 - t) + 2 * 0.85 * (1 - t) * t * 0.95;
        const double y = -0.1 * (1 - t) * (1 - t) + 2 * (1 - t) * t * 0.6 + t * t * 1.0;
        v.push_back(pt(-x, y));
    }
    return polygon(std::move(v));
}

void badge(Canvas& c, const std::string& kind, double cx, double cy, double s, bool big) {
    const Shape shape = emblemShape(kind, cx, cy, s);
    const Rgb colour = emblemColour(kind);
    // The order matters: shadow under the body, gloss on it, and the metal ring last to cover the
    // edges of both.
    c.shadow(shape, 0, s * 0.08, s * 0.12, 0.45);
    c.fill(shape, vertical(shade(colour, 1.35), shade(colour, 0.7), cy - s, cy + s));
    // Gloss on the upper half, then the ring along the edge.
    c.fill(meet(grow(shape, -s * 0.12), ellipse(cx, cy - s * 0.55, s * 1.2, s * 0.55)),
           flat({255, 255, 255}), 0.3);
    const Rgb rim = big ? kGold : kSilver;
    c.fill(ring(shape, std::max(1.5, s * 0.12)),
           vertical(shade(rim, 1.2), shade(rim, 0.7), cy - s, cy + s));
}

void badgeCard(Canvas& c, Type& type, const std::string& kind, Rgb colour, bool big,
               const std::string& caption) {
    const double w = c.width(), h = c.height();
    const Shape card = roundRect(1, 1, w - 2, h - 2, std::min(w, h) / 6);
    raised(c, card, big ? shade(colour, 0.8) : shade(colour, 1.1), 1, 0, h);
    c.fill(ring(grow(card, -3), 2), flat(big ? kGold : kSilver), 0.8);
    if (caption.empty()) {
        badge(c, kind, w / 2, h / 2, std::min(w, h) * (big ? 0.36 : 0.27), big);
        return;
    }
    // The badge is limited by width and height, so it stays clear of the caption, which starts at
    // 52% of the width. On a 200 x 100 card s is 30 and the badge is centred at 60, 48, while the
    // text begins at 104.
    const double s = std::min(w * 0.22, h * 0.3);
    badge(c, kind, w * 0.3, h * 0.48, s, big);
    text(c, type, caption, {w * 0.52, h * 0.2, w * 0.45, h * 0.6}, static_cast<int>(h * 0.42),
         big ? Rgb{255, 236, 150} : Rgb{255, 255, 255});
}

// `picture` is called for the header and, if there is room, for the faint copy as well, on
// different canvases and at different sizes. It must therefore draw only from the canvas and box
// it is given.
void areaCard(Canvas& c, Type& type, Rgb colour, bool big, const std::string& caption, double top,
              double foot, const std::function<void(Canvas&, Box)>& picture) {
    const double w = c.width(), h = c.height();
    const double radius = std::min(w, h) / 6;
    const Shape card = roundRect(1, 1, w - 2, h - 2, radius);
    raised(c, card, big ? shade(colour, 0.8) : shade(colour, 1.1), 1, 0, h);
    // The middle: the picture again, large and faint, so an empty area still reads as its own.
    const double middle = std::max(0.0, h - top - foot);
    if (middle > 8) {
        // The faint copy gets a canvas of its own so that scale() changes the picture alone and
        // not the card already painted.
        Canvas ghost(c.width(), c.height());
        // The copy may be taller than the middle and run under both strips, which are painted over
        // it afterwards. With w 300, h 200, top 50 and foot 30, the middle is 120 and the side
        // 150, so it reaches from 35 to 185.
        const double side = std::min(w * 0.7, middle + std::min(top, foot));
        picture(ghost, {(w - side) / 2, top + (middle - side) / 2, side, side});
        ghost.scale(1, 0.8, 0.45);
        c.paste(ghost, 0, 0);
    }
    // The header under the picture and the multiplier, the strip under the total.
    c.fill(meet(grow(card, -2), roundRect(0, 0, w, top, 0)), flat(shade(colour, 0.45)), 0.55);
    c.fill(meet(grow(card, -2), roundRect(0, h - foot, w, foot, 0)), flat({12, 12, 18}), 0.7);
    c.fill(ring(grow(card, -3), 2), flat(big ? kGold : kSilver), 0.8);
    // The multiplier on both sides of the picture: a chip (more than half an area wide) that
    // lands over one side leaves the other to read.
    const double band = top - 4;
    const double side = std::min(band, w * 0.3);
    const Box pictureBox{(w - side) / 2, 3 + (band - side) / 2, side, side};
    picture(c, pictureBox);
    if (!caption.empty()) {
        // The same width serves both sides: the left caption starts 4 pixels from the card's edge
        // and the right one ends 4 pixels from it, each 1 pixel short of the picture.
        const double room = pictureBox.x - 5;
        const Rgb ink = big ? Rgb{255, 236, 150} : Rgb{255, 255, 255};
        for (double x : {4.0, pictureBox.x + side + 1}) {
            text(c, type, caption, {x, 2, room, band}, static_cast<int>(band), ink);
        }
    }
}

void flag(Canvas& c, const std::string& kind, double phase) {
    const double w = c.width(), h = c.height();
    const double x0 = w * 0.12, x1 = w * 0.94, y0 = h * 0.12, y1 = h * 0.72;
    const double amp = h * 0.05;
    // The factor (x - x0) / (x1 - x0) is 0 at the pole and 1 at the free end, so the cloth stays
    // fastened while the far edge swings by the full amplitude. One phase cycle shifts the wave by
    // a full period, so the animation loops.
    auto wave = [=](double x) {
        return amp * std::sin((x - x0) / (x1 - x0) * 2.2 * kPi - phase * 2 * kPi) * (x - x0) /
               (x1 - x0);
    };
    // The pole, then the cloth bent by the wave, its folds shaded by the slope.
    c.fill(roundRect(x0 - w * 0.04, y0 - h * 0.06, w * 0.035, h * 0.86, w * 0.015),
           vertical({230, 230, 235}, {120, 120, 130}, 0, h));
    c.fill(circle(x0 - w * 0.022, y0 - h * 0.07, w * 0.03), flat(kGold));
    // Instead of bending the rectangle, the point is moved back by the wave and tested against a
    // straight one. The larger of the two overshoots is negative only inside both ranges.
    const Shape cloth = [=](double x, double y) {
        const double dx = std::max(x0 - x, x - x1),
                     dy = std::max(y0 - (y - wave(x)), (y - wave(x)) - y1);
        return std::max(dx, dy);
    };
    const Rgb colour = emblemColour(kind);
    c.fill(cloth, [=](double x, double y) {
        // The cosine has the same argument as the sine in wave(), so light and dark travel with
        // the folds.
        const double slope = std::cos((x - x0) / (x1 - x0) * 2.2 * kPi - phase * 2 * kPi);
        return shade(mix(shade(colour, 1.2), shade(colour, 0.8), (y - y0) / (y1 - y0)),
                     1.0 + 0.22 * slope);
    });
    // The badge rides the wave at its own centre but is not bent itself.
    const double bx = (x0 + x1) / 2, by = (y0 + y1) / 2 + wave(bx);
    c.fill(circle(bx, by, h * 0.22), flat({250, 250, 250}), 0.9);
    badge(c, kind, bx, by, h * 0.15, true);
}

void car(Canvas& c, const std::string& kind, double phase) {
    const double w = c.width(), h = c.height();
    const Rgb colour = emblemColour(kind);
    const double bounce = std::sin(phase * 4 * kPi) * h * 0.012;
    // The height of the wheel axles. Body, glass, lamp and wheels are all placed from it, so the
    // whole car bounces as one, twice a cycle, while the speed lines stay level.
    const double base = h * 0.72 + bounce;
    // Speed lines behind it.
    for (int i = 0; i < 3; ++i) {
        const double y = h * (0.42 + 0.1 * i);
        // fmod makes each line grow and snap back three times a cycle. The 0.37 step keeps the
        // three lines out of time with each other.
        const double len = w * (0.12 + 0.05 * std::fmod(phase * 3 + i * 0.37, 1.0));
        c.fill(roundRect(w * 0.02, y, len, h * 0.025, h * 0.012), flat({255, 255, 255}), 0.5);
    }
    const Shape body = unite(roundRect(w * 0.12, base - h * 0.3, w * 0.8, h * 0.24, h * 0.1),
                             polygon({{w * 0.3, base - h * 0.28},
                                      {w * 0.4, base - h * 0.55},
                                      {w * 0.66, base - h * 0.55},
                                      {w * 0.78, base - h * 0.28}}));
    c.shadow(roundRect(w * 0.12, base - h * 0.02, w * 0.8, h * 0.06, h * 0.03), 0, 0, h * 0.05,
             0.4);
    c.fill(body, vertical(shade(colour, 1.3), shade(colour, 0.7), base - h * 0.55, base));
    c.fill(ring(body, 1.5), flat(shade(colour, 0.4)));
    const Shape glass = unite(polygon({{w * 0.35, base - h * 0.3},
                                       {w * 0.42, base - h * 0.5},
                                       {w * 0.52, base - h * 0.5},
                                       {w * 0.52, base - h * 0.3}}),
                              polygon({{w * 0.55, base - h * 0.3},
                                       {w * 0.55, base - h * 0.5},
                                       {w * 0.645, base - h * 0.5},
                                       {w * 0.73, base - h * 0.3}}));
    c.fill(glass, vertical({210, 236, 250}, {120, 170, 210}, base - h * 0.5, base - h * 0.3));
    c.fill(roundRect(w * 0.87, base - h * 0.24, w * 0.05, h * 0.06, h * 0.02),
           flat({255, 240, 170}));
    c.fill(circle(w * 0.52, base - h * 0.17, h * 0.11), flat({250, 250, 250}));
    badge(c, kind, w * 0.52, base - h * 0.17, h * 0.08, true);
    for (double wx : {w * 0.3, w * 0.75}) {
        const double r = h * 0.12;
        c.fill(circle(wx, base, r), flat({30, 30, 34}));
        c.fill(circle(wx, base, r * 0.55),
               radial({220, 220, 228}, {130, 130, 140}, wx, base, r * 0.55));
        // Spokes turn with the frames.
        for (int k = 0; k < 5; ++k) {
            // One full turn a cycle brings the spokes back to where they began.
            const double a = phase * 2 * kPi + k * 2 * kPi / 5;
            const Point p{wx + std::cos(a) * r * 0.5, base + std::sin(a) * r * 0.5};
            c.fill(
                [=](double x, double y) {
                    const double ex = p.x - wx, ey = p.y - base;
                    // Distance to the line from hub to spoke end: t says how far along it the
                    // nearest point lies, and the clamp keeps that point between the two ends.
                    // Subtracting r * 0.07 gives the line its thickness.
                    const double t = std::clamp(
                        ((x - wx) * ex + (y - base) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
                    return std::hypot(x - wx - ex * t, y - base - ey * t) - r * 0.07;
                },
                flat({70, 70, 80}));
        }
    }
}

void chip(Canvas& c, Type& type, int index, const std::string& value) {
    static const Rgb kColours[] = {
        {236, 236, 240}, {214, 48, 49},  {39, 174, 96},  {41, 128, 220},
        {52, 52, 60},    {142, 68, 173}, {230, 126, 34}, {222, 180, 40},
    };
    // The colours repeat after eight, so index 8 looks like index 0.
    const Rgb colour = kColours[static_cast<size_t>(index) % std::size(kColours)];
    // The first and last colours are pale, so white inserts would hardly show on them; they get
    // dark ones.
    const bool light = index % 8 == 0 || index % 8 == 7;
    const double w = c.width(), h = c.height();
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1.5;
    const Shape disc = circle(cx, cy, r);
    c.shadow(disc, 0, 1, 2, 0.4);
    c.fill(disc, radial(shade(colour, 1.15), shade(colour, 0.85), cx, cy - r * 0.3, r * 1.3));
    // Six light inserts round the edge, the mark of a casino chip.
    const Rgb insert = light ? Rgb{60, 60, 70} : Rgb{248, 248, 248};
    for (int k = 0; k < 6; ++k) {
        const double a = k * kPi / 3 + kPi / 6;
        const Shape sector = [=](double x, double y) {
            const double d = std::atan2(y - cy, x - cx) - a;
            // atan2 jumps from kPi to -kPi on the left of the chip, and remainder closes that gap.
            // The insert at 210 degrees meets points that atan2 calls -150; the difference of -360
            // becomes 0, so they count as its middle.
            const double wrapped = std::remainder(d, 2 * kPi);
            return (std::abs(wrapped) - 0.2) * std::hypot(x - cx, y - cy);
        };
        // Keeps the insert to the band from 76% of the radius to the rim. The outer circle is a
        // pixel larger than the disc, so the disc alone decides the outer edge.
        c.fill(meet(meet(sector, disc), cut(circle(cx, cy, r + 1), circle(cx, cy, r * 0.76))),
               flat(insert), 0.95);
    }
    c.fill(ring(circle(cx, cy, r * 0.72), std::max(1.0, r * 0.06)), flat(insert), 0.8);
    c.fill(circle(cx, cy, r * 0.68),
           radial(shade(colour, 1.2), shade(colour, 0.9), cx, cy - r * 0.2, r * 0.7));
    c.fill(ring(disc, 1.2), flat(shade(colour, 0.5)));
    text(c, type, value, {cx - r * 0.88, cy - r * 0.5, r * 1.76, r * 1.0},
         static_cast<int>(r * 0.66), light ? Rgb{255, 250, 220} : Rgb{255, 255, 255});
}

void lamp(Canvas& c, Rgb colour) {
    const double w = c.width(), h = c.height();
    // The margin is also how far the light spreads, so the glow has room before the canvas ends.
    const double inset = std::min(w, h) * 0.1;
    const Shape frame = roundRect(inset, inset, w - 2 * inset, h - 2 * inset, std::min(w, h) / 6);
    const Rgb light = shade(colour, 1.5);
    c.glow(frame, colour, inset, 0.9, std::min(w, h) * 0.3);
    c.fill(ring(frame, std::max(2.0, inset * 0.6)), vertical(light, colour, 0, h));
    // A thin white line along the middle of the coloured one makes it look lit.
    c.fill(ring(frame, std::max(1.0, inset * 0.2)), flat({255, 255, 255}), 0.8);
}

void table(Canvas& c, const std::string& style, Rgb colour) {
    const double w = c.width(), h = c.height();
    // One pixel larger on each side, so that the soft edge of the shape falls outside and the
    // border pixels are fully covered.
    const Shape all = roundRect(-1, -1, w + 2, h + 2, 0);
    if (style == "gradient") {
        c.fill(all, vertical(shade(colour, 1.25), shade(colour, 0.45), 0, h));
        c.glow(circle(w / 2, -h * 0.2, h * 0.2), {255, 255, 255}, h * 0.8, 0.22);
        return;
    }
    const Rgb wood{120, 72, 36};
    // Brightness moves between about 0.77 and 1.13 of the wood colour. The speckle uses a fixed
    // seed, so the same table comes out on every run, and y / 3 makes it last about three rows.
    const auto grain = [=](double x, double y) {
        const double stripe = std::sin(y * 0.9 + std::sin(x * 0.02) * 4) * 0.5 + 0.5;
        return shade(wood,
                     0.8 + 0.3 * stripe +
                         0.06 * (hash(static_cast<int>(x), static_cast<int>(y / 3), 7) - 0.5));
    };
    if (style == "wood") {
        c.fill(all, grain);
        return;
    }
    // felt: the cloth lit in the middle, darker towards a wooden rim with a gold inlay.
    const double rim = std::min(w, h) * 0.045;
    // Any style other than "gradient" and "wood" ends up here. The wood covers everything first,
    // and the cloth laid over it leaves only the rim in sight.
    c.fill(all, grain);
    const Shape cloth = roundRect(rim, rim, w - 2 * rim, h - 2 * rim, rim * 1.5);
    c.shadow(cloth, 0, 0, rim * 0.6, 0.6);
    c.fill(cloth, radial(shade(colour, 1.35), shade(colour, 0.55), w / 2, h * 0.45,
                         std::hypot(w, h) * 0.55));
    c.fill(ring(grow(cloth, -rim * 0.5), 1.5), flat(kGold), 0.55);
}

void curtain(Canvas& c, double open) {
    const double w = c.width(), h = c.height();
    // Closed, each half reaches the middle; fully open, 8% of it stays at the side. On an
    // 800-pixel canvas that is 400 down to 32.
    const double half = w / 2 * (1 - open * 0.92);
    // The folds depend on the position in the picture and not on the curtain's edge, so they stand
    // still while the edge moves past them.
    const auto folds = [=](double x, double y) {
        const double f = std::sin(x / w * 2 * kPi * 7) * 0.5 + 0.5;
        return shade(mix({200, 30, 40}, {110, 10, 20}, y / h), 0.65 + 0.5 * f);
    };
    // The rectangle starts 10 pixels outside the canvas, more than its corner radius of 8, so no
    // rounded corner shows and the inner edge is straight.
    c.fill(roundRect(-10, -10, half + 10, h + 20, 8), folds);
    c.fill(roundRect(w - half, -10, half + 10, h + 20, 8), folds);
    c.fill(roundRect(-1, -1, w + 2, h * 0.1, 2),
           vertical({240, 190, 80}, {170, 110, 30}, 0, h * 0.1));
}

void burst(Canvas& c, Rgb colour, double phase) {
    const double w = c.width(), h = c.height();
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    // The last frame still has a fifth of the strength; the burst does not fade out completely.
    const double fade = 1 - phase * 0.8;
    c.glow(circle(cx, cy, r * 0.15 * (1 - phase)), shade(colour, 1.6), r * (0.3 + 0.5 * phase),
           0.8 * fade);
    for (int k = 0; k < 8; ++k) {
        const double a = k * kPi / 4 + phase * kPi / 4;
        // The stars fly from 15% to 80% of the radius while shrinking from 22% to 12%, so their
        // tips end at 92% and stay on the canvas.
        const double d = r * (0.15 + 0.65 * phase);
        const double s = r * (0.22 - 0.1 * phase);
        c.fill(star(cx + std::cos(a) * d, cy + std::sin(a) * d, s, s * 0.35, 4),
               flat(shade(colour, 1.7)), fade);
    }
}

void starFrame(Canvas& c, Rgb colour, double phase) {
    const double w = c.width(), h = c.height();
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    // Swell, turn and glow are the same at phase 0 and 1, so the star can loop. It is largest half
    // way, at 84% of the radius.
    const double swell = 0.62 + 0.22 * std::sin(phase * kPi);
    const double turn = 0.35 * std::sin(phase * 2 * kPi);
    const Shape upright = star(cx, cy + r * 0.06 * swell, r * swell, r * swell * 0.46, 5);
    // The point is rotated about the centre before the upright star is asked, which shows the star
    // turned. Rotation keeps distances, so the glow and rim below have the same width at every
    // angle.
    const Shape body = [=](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        return upright(cx + dx * std::cos(turn) - dy * std::sin(turn),
                       cy + dx * std::sin(turn) + dy * std::cos(turn));
    };
    const Rgb gold = mix(colour, kGold, 0.5);
    c.glow(body, shade(gold, 1.3), r * 0.3, 0.45 + 0.3 * std::sin(phase * kPi));
    c.fill(body, vertical(shade(gold, 1.35), shade(gold, 0.7), cy - r * swell, cy + r * swell));
    c.fill(meet(grow(body, -r * 0.08), ellipse(cx, cy - r * 0.35, r, r * 0.4)),
           flat({255, 255, 255}), 0.3);
    c.fill(ring(body, std::max(1.5, r * 0.06)), flat(shade(gold, 0.45)));
    // Small sparkles between the tips, brightest half way through.
    const double sparkle = std::sin(phase * kPi);
    for (int k = 0; k < 5; ++k) {
        const double a = turn + kPi / 5 + k * 2 * kPi / 5 - kPi / 2;
        const double d = r * (0.62 + 0.25 * phase);
        c.fill(star(cx + std::cos(a) * d, cy + std::sin(a) * d, r * 0.12, r * 0.04, 4),
               flat({255, 250, 220}), 0.9 * sparkle);
    }
}

void halo(Canvas& c, Rgb colour) {
    const double w = c.width(), h = c.height();
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    const Shape rays = [=](double x, double y) {
        const double a = std::atan2(y - cy, x - cx);
        // remainder gives the angle to the nearest multiple of kPi / 8, so sixteen rays come out
        // of one formula, each reaching 0.06 radians to either side.
        const double sector = std::remainder(a, kPi / 8);
        return (std::abs(sector) - 0.06) * std::hypot(x - cx, y - cy);
    };
    // The discs overlap: the inner 40% gets all four coats and the outermost fifth only one, so
    // the rays fade outwards in steps.
    for (double k : {1.0, 0.8, 0.6, 0.4}) {
        c.fill(meet(rays, circle(cx, cy, r * k)), flat(shade(colour, 1.6)), 0.2);
    }
    c.glow(circle(cx, cy, r * 0.3), shade(colour, 1.8), r * 0.7, 0.8, r * 0.3);
}

}  // namespace art
