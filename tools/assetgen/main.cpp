// Draws the placeholder assets of the list into Resources/: pictures with their short name on
// them, frame strips, generated tones and the string files. Run by hand (the "assets" target);
// its output is committed so that nobody else needs it.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

#include "AssetList.h"
#include "engine/Dictionary.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSampleRate = 22050;

struct Colour {
    Uint8 r, g, b;
};

Colour scaled(Colour c, double f) {
    auto s = [f](Uint8 v) { return static_cast<Uint8>(std::clamp(v * f, 0.0, 255.0)); };
    return {s(c.r), s(c.g), s(c.b)};
}

// A stable colour per group: the same group looks the same on every run.
Colour groupColour(const std::string& group) {
    static const Colour palette[] = {
        {52, 101, 164}, {78, 154, 6},   {196, 160, 0},  {204, 0, 0},
        {117, 80, 123}, {206, 92, 0},   {6, 152, 154},  {143, 89, 2},
        {85, 87, 83},   {32, 74, 135},  {164, 0, 0},    {92, 53, 102},
        {0, 110, 70},   {170, 60, 120}, {60, 120, 170}, {150, 120, 40},
    };
    std::uint32_t h = 2166136261u;
    for (unsigned char c : group) {
        h = (h ^ c) * 16777619u;
    }
    return palette[h % std::size(palette)];
}

// Pressed pictures are darker, disabled ones grey, so that a button's states tell apart.
Colour stateColour(const assets::Asset& a) {
    const Colour base = groupColour(a.group);
    const std::string stem = a.label();
    auto endsWith = [&stem](const std::string& tail) {
        return stem.size() >= tail.size() &&
               stem.compare(stem.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith("-2")) {
        return {128, 128, 128};
    }
    if (endsWith("-1") || stem.find("elected") != std::string::npos) {
        return scaled(base, 0.6);
    }
    return base;
}

std::string findCjkFont() {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (file.empty()) {
        throw std::runtime_error("no font found through fontconfig");
    }
    return file;
}

class Fonts {
public:
    explicit Fonts(std::string file) : file_(std::move(file)) {}
    ~Fonts() {
        for (auto& [size, font] : fonts_) {
            TTF_CloseFont(font);
        }
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    TTF_Font* at(int size) {
        auto& font = fonts_[size];
        if (!font) {
            font = TTF_OpenFont(file_.c_str(), size);
            if (!font) {
                throw std::runtime_error("cannot open " + file_ + ": " + TTF_GetError());
            }
        }
        return font;
    }

private:
    std::string file_;
    std::map<int, TTF_Font*> fonts_;
};

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr newSurface(int w, int h) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32),
                 SDL_FreeSurface);
    if (!s) {
        throw std::runtime_error(std::string("cannot make a surface: ") + SDL_GetError());
    }
    SDL_FillRect(s.get(), nullptr, 0);
    return s;
}

// Is (x, y) inside the shape filling a w x h cell? Also tells whether it is on the rim.
bool inShape(const std::string& shape, int x, int y, int w, int h, bool& rim) {
    const int border = std::max(1, std::min({w, h}) / 24);
    if (shape == "circle") {
        const double rx = w / 2.0, ry = h / 2.0;
        const double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
        const double d = dx * dx + dy * dy;
        const double inner = 1.0 - 2.0 * border / std::min(rx, ry);
        rim = d > inner * inner;
        return d <= 1.0;
    }
    int radius = 0;
    if (shape == "round") {
        radius = std::min(w, h) / 4;
    }
    int cx = x, cy = y;
    cx = std::clamp(cx, radius, w - 1 - radius);
    cy = std::clamp(cy, radius, h - 1 - radius);
    const double dist = std::hypot(x - cx, y - cy);
    if (dist > radius) {
        return false;
    }
    const bool edge = x < border || y < border || x >= w - border || y >= h - border;
    rim = edge || dist > radius - border;
    return true;
}

void drawShape(SDL_Surface* s, const SDL_Rect& cell, const std::string& shape, Colour fill,
               Uint8 alpha) {
    const Colour rimColour = scaled(fill, 0.45);
    const bool outline = shape == "outline";
    auto* pixels = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < cell.h; ++y) {
        for (int x = 0; x < cell.w; ++x) {
            bool rim = false;
            if (!inShape(outline ? "rect" : shape, x, y, cell.w, cell.h, rim)) {
                continue;
            }
            if (outline && !rim) {
                continue;
            }
            const Colour c = rim ? rimColour : fill;
            Uint8* p = pixels + (cell.y + y) * s->pitch + (cell.x + x) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = rim ? std::max<Uint8>(alpha, 200) : alpha;
        }
    }
}

// Backgrounds, boxes and fields hold other pictures and text on the screens,
// so their file name goes small into the top-left corner instead of the
// middle; a label chosen in the list is meant to be read and stays centred.
bool isContainer(const SDL_Rect& cell) {
    return (cell.w >= 160 && cell.h >= 100) || cell.w >= 4 * cell.h;
}

// The text white on a dark outline: as large as fits and centred, or small in
// the corner of a container.
void drawLabel(SDL_Surface* s, const SDL_Rect& cell, const std::string& text, bool chosen,
               Fonts& fonts) {
    if (text.empty()) {
        return;
    }
    const bool corner = !chosen && isContainer(cell);
    int size = corner ? std::clamp(cell.h / 5, 6, 12) : std::clamp(cell.h * 2 / 5, 6, 28);
    int tw = 0, th = 0;
    for (;; --size) {
        TTF_SizeUTF8(fonts.at(size), text.c_str(), &tw, &th);
        if ((tw <= cell.w - 4 && th <= cell.h) || size <= 6) {
            break;
        }
    }
    if (cell.h < 8) {
        return;  // too small to read; the colour alone tells it
    }
    TTF_Font* font = fonts.at(size);
    const int outline = size >= 12 ? 2 : 1;
    TTF_SetFontOutline(font, outline);
    SurfacePtr back(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{0, 0, 0, 255}),
                    SDL_FreeSurface);
    TTF_SetFontOutline(font, 0);
    SurfacePtr front(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}),
                     SDL_FreeSurface);
    if (!back || !front) {
        throw std::runtime_error(std::string("cannot draw text: ") + TTF_GetError());
    }
    SDL_SetClipRect(s, &cell);
    SDL_Rect at =
        corner ? SDL_Rect{cell.x + 6, cell.y + 4, 0, 0}
               : SDL_Rect{cell.x + (cell.w - back->w) / 2, cell.y + (cell.h - back->h) / 2, 0, 0};
    SDL_BlitSurface(back.get(), nullptr, s, &at);
    at = {at.x + outline, at.y + outline, 0, 0};
    SDL_BlitSurface(front.get(), nullptr, s, &at);
    SDL_SetClipRect(s, nullptr);
}

bool hasExtension(const std::string& path, const std::string& ext) {
    return path.size() >= ext.size() &&
           path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

void savePicture(SDL_Surface* s, const fs::path& file) {
    const std::string name = file.string();
    const int rc = hasExtension(name, ".jpg") ? IMG_SaveJPG(s, name.c_str(), 90)
                                              : IMG_SavePNG(s, name.c_str());
    if (rc != 0) {
        throw std::runtime_error("cannot write " + name + ": " + IMG_GetError());
    }
}

// Frames carry their number; a digit strip (cells=index) shows only the number.
std::string cellLabel(const assets::Asset& a, int i, int frames) {
    if (frames == 1) {
        return a.label();
    }
    if (a.option("cells") == "index") {
        return std::to_string(i);
    }
    return a.label() + " " + std::to_string(i);
}

// inset=X,Y,W,H draws the shape only there and leaves the rest of the picture clear.
SDL_Rect insetRect(const assets::Asset& a) {
    const std::string inset = a.option("inset");
    if (inset.empty()) {
        return {0, 0, a.width, a.height};
    }
    SDL_Rect r{};
    if (std::sscanf(inset.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 || r.x < 0 ||
        r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > a.width || r.y + r.h > a.height) {
        throw std::runtime_error("line " + std::to_string(a.line) + ": bad inset " + inset);
    }
    return r;
}

// marks=X,Y,W,H,GROUP,TEXT;... draws fields of their own colour group and text
// (an '_' stands for a blank) over a background, so a table shows its places.
void drawMarks(SDL_Surface* s, const assets::Asset& a, Fonts& fonts) {
    std::stringstream marks(a.option("marks"));
    for (std::string mark; std::getline(marks, mark, ';');) {
        SDL_Rect r{};
        char group[32] = {};
        char text[64] = {};
        if (std::sscanf(mark.c_str(), "%d,%d,%d,%d,%31[^,],%63s", &r.x, &r.y, &r.w, &r.h, group,
                        text) != 6 ||
            r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > a.width ||
            r.y + r.h > a.height) {
            throw std::runtime_error("line " + std::to_string(a.line) + ": bad mark " + mark);
        }
        std::string label = text;
        std::replace(label.begin(), label.end(), '_', ' ');
        drawShape(s, r, "round", groupColour(group), 255);
        drawLabel(s, r, label, true, fonts);
    }
}

void makePicture(const assets::Asset& a, const fs::path& file, Fonts& fonts) {
    const bool jpeg = hasExtension(a.path, ".jpg");
    // A JPEG keeps no transparency, so its whole area is painted.
    const Uint8 alpha = jpeg ? 255 : static_cast<Uint8>(std::stoi(a.option("alpha", "255")));
    const std::string shape = jpeg ? "rect" : a.option("shape", "rect");
    SurfacePtr s = newSurface(a.width, a.height);
    const Colour colour = stateColour(a);
    const int cw = a.width / a.cols, ch = a.height / a.rows;
    const int frames = a.cols * a.rows;
    for (int i = 0; i < frames; ++i) {
        const SDL_Rect cell =
            frames == 1 ? insetRect(a) : SDL_Rect{i % a.cols * cw, i / a.cols * ch, cw, ch};
        // Neighbouring frames get slightly different shades, so the animation shows.
        const Colour c = frames > 1 ? scaled(colour, 0.75 + 0.5 * i / (frames - 1)) : colour;
        if (alpha == 0) {
            continue;  // a clear picture: touch areas and invisible tracks
        }
        drawShape(s.get(), cell, shape, c, alpha);
        drawLabel(s.get(), cell, cellLabel(a, i, frames), !a.option("label").empty(), fonts);
    }
    drawMarks(s.get(), a, fonts);
    savePicture(s.get(), file);
}

// A run of notes (Hz), each with a short attack and a decay, as mono samples in -1..1.
std::vector<float> synthesize(const assets::Asset& a) {
    std::vector<double> notes;
    for (size_t at = 0; at <= a.group.size();) {
        const auto comma = std::min(a.group.find(',', at), a.group.size());
        notes.push_back(std::stod(a.group.substr(at, comma - at)));
        at = comma + 1;
    }
    const size_t total = static_cast<size_t>(a.durationMs) * kSampleRate / 1000;
    const size_t per = std::max<size_t>(1, total / notes.size());
    std::vector<float> out(total);
    for (size_t i = 0; i < total; ++i) {
        const size_t n = std::min(i / per, notes.size() - 1);
        const double t = static_cast<double>(i % per) / kSampleRate;
        const double len = static_cast<double>(per) / kSampleRate;
        const double attack = std::min(1.0, t / 0.01);
        const double release = std::min(1.0, (len - t) / 0.03);
        const double env = attack * std::max(0.0, release) * std::exp(-2.0 * t / len);
        const double phase = 2.0 * std::numbers::pi * notes[n] * t;
        out[i] = static_cast<float>(0.4 * env * (std::sin(phase) + 0.3 * std::sin(2 * phase)));
    }
    return out;
}

void putLE(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

std::string wavData(const std::vector<float>& samples) {
    std::string out = "RIFF";
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    putLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, 1, 2);  // mono
    putLE(out, kSampleRate, 4);
    putLE(out, kSampleRate * 2, 4);
    putLE(out, 2, 2);
    putLE(out, 16, 2);
    out += "data";
    putLE(out, dataBytes, 4);
    for (float v : samples) {
        putLE(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)), 2);
    }
    return out;
}

#ifdef KOVI_HAVE_VORBIS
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
    auto writePage = [&out, &page] {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet id, comm, code;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comm, &code);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comm);
    ogg_stream_packetin(&stream, &code);
    while (ogg_stream_flush(&stream, &page) != 0) {
        writePage();
    }

    constexpr size_t kChunk = 1024;
    for (size_t at = 0;; at += kChunk) {
        const size_t n = at < samples.size() ? std::min(kChunk, samples.size() - at) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), n, buffer[0]);
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        bool ended = false;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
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
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
#endif

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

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
        if (!dict.emplace(e.key, e.text).second) {
            throw std::runtime_error(a.option("from") + ": key " + e.key + " given twice");
        }
    }
    writeBytes(file, eng::plistToXml(dict));
}

int usage() {
    std::fprintf(stderr, "usage: assetgen LIST OUTDIR [PATH-PREFIX]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        return usage();
    }
    const fs::path listFile = argv[1];
    const fs::path outDir = argv[2];
    const std::string prefix = argc == 4 ? argv[3] : "";
    try {
        const auto list = assets::loadList(listFile.string());
        if (TTF_Init() != 0) {
            throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
        }
        int made = 0;
        {
            Fonts fonts(findCjkFont());
            for (const auto& a : list) {
                if (a.path.rfind(prefix, 0) != 0) {
                    continue;
                }
                const fs::path file = outDir / a.path;
                fs::create_directories(file.parent_path());
                switch (a.kind) {
                    case assets::Kind::Picture:
                    case assets::Kind::Frames:
                        makePicture(a, file, fonts);
                        break;
                    case assets::Kind::Sound:
                        makeSound(a, file);
                        break;
                    case assets::Kind::Strings:
                        makeStrings(a, listFile.parent_path(), file);
                        break;
                }
                ++made;
            }
        }
        TTF_Quit();
        std::printf("assetgen: %d assets written under %s\n", made, outDir.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
