#include "EmojiText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace eng::desktop {

namespace {

constexpr SDL_Color kWhite{255, 255, 255, 255};

// The code point at s[i], moving i past it; a byte that starts no
// well-formed sequence reads as U+FFFD and moves one byte.
char32_t decode(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t n = 0;
    char32_t cp = 0;
    if (b < 0x80) {
        ++i;
        return b;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, cp = b & 0x07;
    }
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += n;
    return cp;
}

// Characters that only shape the emoji before them: joiner, variation
// selectors, skin tones, tag characters, the keycap.
bool joinsEmoji(char32_t c) {
    return c == 0x200D || c == 0xFE0E || c == 0xFE0F || c == 0x20E3 ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

bool regionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Wide characters (CJK and after) may end a line anywhere, as SDL_ttf's
// wrapping does not do for them but a player expects.
bool breaksAnywhere(char32_t c) {
    return c >= 0x2E80;
}

bool provided(TTF_Font* font, char32_t c) {
    return TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) != 0;
}

// What a line is made of: a word with its trailing spaces, one wide
// character, or one emoji with what joins it. A line breaks between tokens.
struct Token {
    std::string text;
    bool colour = false;
    bool wide = false;  // a wide character, which stands alone
    size_t spaces = 0;  // trailing spaces
    int width = 0;      // pixels, trailing spaces included
    int inkWidth = 0;   // without them
};

struct Run {
    std::string text;
    bool colour = false;
    int width = 0;
};

struct Measure {
    TTF_Font* font;
    TTF_Font* emoji;
    double scale;  // emoji pixels to line pixels

    int operator()(const std::string& text, bool colour) const {
        int w = 0, h = 0;
        if (text.empty() || TTF_SizeUTF8(colour ? emoji : font, text.c_str(), &w, &h) != 0) {
            return 0;
        }
        return colour ? static_cast<int>(std::lround(w * scale)) : w;
    }
};

std::vector<Token> tokenise(TTF_Font* font, TTF_Font* emoji, std::string_view line) {
    std::vector<Token> tokens;
    bool afterJoiner = false;  // the last character was a zero-width joiner
    int indicators = 0;        // regional indicators in the current colour token
    for (size_t i = 0; i < line.size();) {
        const size_t start = i;
        const char32_t c = decode(line, i);
        const std::string_view bytes = line.substr(start, i - start);
        Token* last = tokens.empty() ? nullptr : &tokens.back();
        const bool lacking = c >= 0x80 && !provided(font, c);
        // What joins an emoji stays with it even when the label's font has
        // it (the joiner itself, in some fonts), so the sequence is shaped whole.
        if (last && last->colour &&
            (joinsEmoji(c) || (afterJoiner && lacking) ||
             (regionalIndicator(c) && indicators % 2 == 1))) {
            last->text += bytes;
            indicators += regionalIndicator(c);
            afterJoiner = c == 0x200D;
            continue;
        }
        if (lacking) {
            if (joinsEmoji(c)) {
                // Nothing to shape: left out rather than drawn as a box.
            } else if (provided(emoji, c)) {
                tokens.push_back({std::string(bytes), true});
                indicators = regionalIndicator(c);
            } else {
                // In neither font: the label's font draws its box for it.
                tokens.push_back({std::string(bytes), false, true});
            }
            afterJoiner = c == 0x200D;
            continue;
        }
        afterJoiner = false;
        const bool wide = breaksAnywhere(c);
        if (c == ' ' && last && !last->colour) {
            last->text += ' ';
            ++last->spaces;
        } else if (last && !last->colour && !last->wide && last->spaces == 0 && !wide) {
            last->text += bytes;  // the word goes on
        } else {
            tokens.push_back({std::string(bytes), false, wide, c == ' ' ? size_t(1) : size_t(0)});
        }
    }
    return tokens;
}

// The tokens wrapped into lines no wider than `wrap` (0: no wrapping); a
// token wider than the line stands on a line of its own.
std::vector<std::vector<Token>> wrapLines(std::vector<Token> tokens, int wrap,
                                          const Measure& measure) {
    std::vector<std::vector<Token>> lines(1);
    int width = 0;
    for (Token& t : tokens) {
        t.width = measure(t.text, t.colour);
        t.inkWidth =
            t.spaces == 0 ? t.width : measure(t.text.substr(0, t.text.size() - t.spaces), false);
        if (wrap > 0 && !lines.back().empty() && width + t.inkWidth > wrap) {
            lines.emplace_back();
            width = 0;
        }
        width += t.width;
        lines.back().push_back(std::move(t));
    }
    return lines;
}

// A line's tokens joined into runs of one font, so that each run is shaped whole.
std::vector<Run> runsOf(const std::vector<Token>& line, const Measure& measure) {
    std::vector<Run> runs;
    for (const Token& t : line) {
        if (runs.empty() || runs.back().colour != t.colour) {
            runs.push_back({"", t.colour});
        }
        runs.back().text += t.text;
    }
    for (Run& r : runs) {
        r.width = measure(r.text, r.colour);
    }
    return runs;
}

sdl::Surface blankSurface(int w, int h) {
    sdl::Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (s) {
        SDL_FillRect(s.get(), nullptr, 0);
    }
    return s;
}

// `src` shrunk (or grown) to w x h, each pixel the average of the source
// pixels under it, weighted by their alpha so that edges keep their colour.
sdl::Surface resample(SDL_Surface* src, int w, int h) {
    sdl::Surface in(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
    sdl::Surface out = blankSurface(w, h);
    if (!in || !out || SDL_LockSurface(in.get()) != 0) {
        return nullptr;
    }
    const int sw = in->w, sh = in->h;
    for (int y = 0; y < h; ++y) {
        const int y0 = y * sh / h;
        const int y1 = std::max(y0 + 1, (y + 1) * sh / h);
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * sw / w;
            const int x1 = std::max(x0 + 1, (x + 1) * sw / w);
            uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const auto* p = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(in->pixels) + sy * in->pitch);
                for (int sx = x0; sx < x1; ++sx, ++n) {
                    const Uint32 px = p[sx];
                    const uint64_t pa = px >> 24;
                    a += pa;
                    r += pa * ((px >> 16) & 0xFF);
                    g += pa * ((px >> 8) & 0xFF);
                    b += pa * (px & 0xFF);
                }
            }
            if (a == 0) {
                row[x] = 0;
                continue;
            }
            row[x] = static_cast<Uint32>((a / n) << 24 | (r / a) << 16 | (g / a) << 8 | (b / a));
        }
    }
    SDL_UnlockSurface(in.get());
    return out;
}

// Copies `run` into `dst` at (x, y); runs never overlap, so no blending.
void place(SDL_Surface* run, SDL_Surface* dst, int x, int y) {
    SDL_SetSurfaceBlendMode(run, SDL_BLENDMODE_NONE);
    SDL_Rect at{x, y, run->w, run->h};
    SDL_BlitSurface(run, nullptr, dst, &at);
}

}  // namespace

bool lacksGlyphs(TTF_Font* font, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!provided(font, decode(text, i))) {
            return true;
        }
    }
    return false;
}

std::optional<LayeredText> renderLayered(TTF_Font* font, TTF_Font* emoji, std::string_view text,
                                         int wrap, HAlign align) {
    const int lineHeight = TTF_FontHeight(font);
    const int skip = TTF_FontLineSkip(font);
    const int emojiHeight = TTF_FontHeight(emoji);
    if (lineHeight <= 0 || emojiHeight <= 0) {
        return std::nullopt;
    }
    const Measure measure{font, emoji, static_cast<double>(lineHeight) / emojiHeight};
    std::vector<std::vector<Run>> lines;
    std::vector<int> widths;
    int widest = 1;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        for (const auto& line :
             wrapLines(tokenise(font, emoji, text.substr(start, end - start)), wrap, measure)) {
            lines.push_back(runsOf(line, measure));
            int w = 0;
            for (const Run& r : lines.back()) {
                w += r.width;
            }
            widths.push_back(w);
            widest = std::max(widest, w);
        }
        start = end + 1;
    }
    const int height = lineHeight + skip * static_cast<int>(lines.size() - 1);
    LayeredText out{blankSurface(widest, height), blankSurface(widest, height)};
    if (!out.glyphs || !out.colour) {
        return std::nullopt;
    }
    for (size_t l = 0; l < lines.size(); ++l) {
        int x = align == HAlign::Left     ? 0
                : align == HAlign::Center ? (widest - widths[l]) / 2
                                          : widest - widths[l];
        const int y = static_cast<int>(l) * skip;
        for (const Run& r : lines[l]) {
            if (r.width <= 0) {
                continue;
            }
            sdl::Surface drawn(
                TTF_RenderUTF8_Blended(r.colour ? emoji : font, r.text.c_str(), kWhite));
            if (drawn && r.colour) {
                drawn = resample(drawn.get(), r.width, lineHeight);
            }
            if (!drawn) {
                return std::nullopt;
            }
            place(drawn.get(), r.colour ? out.colour.get() : out.glyphs.get(), x, y);
            x += r.width;
        }
    }
    return out;
}

}  // namespace eng::desktop
