/*
 * Plays the part of a device backend without sound or screen: audio calls go into a log, textures
 * are reduced to the size in their file header, and text is measured by a fixed rule. Each
 * rendered draw list replaces the one before, and the lookup methods answer from that copy. Input
 * runs the other way, as touches and typed text wait in input_ until pollEvents hands them over.
 * HeadlessSession ties a backend to the Director for its own lifetime and drives frames through
 * mainLoop.
 */
#include "engine/HeadlessBackend.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Director.h"
#include "engine/MainThreadQueue.h"

namespace eng {

// ---- audio

void HeadlessAudio::record(const char* op, std::string path, bool loop, float volume, unsigned id) {
    calls_.push_back(AudioCall{op, std::move(path), loop, volume, id});
}

void HeadlessAudio::preloadMusic(const std::string& path) {
    record("preloadMusic", path);
}

void HeadlessAudio::playMusic(const std::string& path, bool loop) {
    record("playMusic", path, loop);
    music_ = path;
    playing_ = true;
    paused_ = false;
}

void HeadlessAudio::stopMusic() {
    record("stopMusic");
    // music_ keeps the last path; only the state flags are cleared.
    playing_ = paused_ = false;
}

void HeadlessAudio::pauseMusic() {
    record("pauseMusic");
    // Pausing takes hold only while something plays, and playing_ stays true, so a paused track
    // still counts as playing.
    paused_ = playing_;
}

void HeadlessAudio::resumeMusic() {
    record("resumeMusic");
    paused_ = false;
}

void HeadlessAudio::setMusicVolume(float volume) {
    record("setMusicVolume", {}, false, volume);
    musicVolume_ = volume;
}

void HeadlessAudio::preloadEffect(const std::string& path) {
    record("preloadEffect", path);
}

unsigned HeadlessAudio::playEffect(const std::string& path, bool loop) {
    unsigned id = ++nextEffect_;
    // The entry holds the effect volume in force now; a later setEffectVolume leaves it unchanged.
    record("playEffect", path, loop, effectVolume_, id);
    return id;
}

void HeadlessAudio::stopEffect(unsigned id) {
    record("stopEffect", {}, false, 0, id);
}

void HeadlessAudio::stopAllEffects() {
    record("stopAllEffects");
}

void HeadlessAudio::setEffectVolume(float volume) {
    record("setEffectVolume", {}, false, volume);
    effectVolume_ = volume;
}

std::vector<AudioCall> HeadlessAudio::callsOf(const std::string& op) const {
    // Copies in call order, so the result outlives later changes to the log.
    std::vector<AudioCall> out;
    for (const AudioCall& c : calls_)
        if (c.op == op)
            out.push_back(c);
    return out;
}

// ---- pictures

namespace {

uint32_t bigEndian32(const unsigned char* p) {
    // Each byte is widened before its shift, as a high byte shifted by 24 would not fit a signed
    // int. Bytes 00 00 01 2C give 300.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

namespace {

// PNG: the signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
bool pngSize(const std::string& bytes, uint32_t& w, uint32_t& h) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the signature (8), chunk length (4), type (4), width (4) and height (4), so
    // the size test must come before the reads at 16 and 20.
    if (bytes.size() < 24 ||
        !std::equal(std::begin(kSignature), std::end(kSignature),
                    reinterpret_cast<const unsigned char*>(bytes.data())) ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
    w = bigEndian32(head + 16);
    h = bigEndian32(head + 20);
    return true;
}

// JPEG: walk the marker segments to the first start-of-frame, which holds
// height and width (big-endian 16-bit).
bool jpegSize(const std::string& bytes, uint32_t& w, uint32_t& h) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= n) {
        if (b[at] != 0xFF)
            return false;
        const unsigned char marker = b[at + 1];
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        // C4, C8 and CC lie in the same range but are not frame headers: Huffman tables, a
        // reserved marker and arithmetic coding conditions.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Marker (2), length (2) and sample precision (1) precede the height at 5 and the
            // width at 7, so nine bytes are needed.
            if (at + 9 > n)
                return false;
            h = uint32_t(b[at + 5]) << 8 | b[at + 6];
            w = uint32_t(b[at + 7]) << 8 | b[at + 8];
            return true;
        }
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2)
            return false;
        // The marker's two bytes are not in the length: a segment at 2 with length 16 is followed
        // by one at 20.
        at += 2 + length;
    }
    return false;
}

}  // namespace

std::optional<TextureInfo> HeadlessBackend::loadTexture(const std::string& fullPath) {
    // Only the size matters here; it stands in the first bytes of a PNG and
    // within the header segments of a JPEG.
    std::ifstream in(fullPath, std::ios::binary);
    std::string bytes(64 * 1024, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // Cut to what was really read, so the parsers' length checks don't take the zero fill for file
    // data. A file that did not open leaves nothing, and both parsers refuse it.
    bytes.resize(size_t(in.gcount()));
    uint32_t w = 0, h = 0;
    if (!pngSize(bytes, w, h) && !jpegSize(bytes, w, h))
        return std::nullopt;
    // 65536 itself passes. The bound also keeps the conversions to int below exact.
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16)
        return std::nullopt;
    // Loading the same path again gives a new id; a failed load uses none up.
    TextureId id = ++nextTexture_;
    textures_[id] = fullPath;
    return TextureInfo{id, int(w), int(h)};
}

void HeadlessBackend::releaseTexture(TextureId id) {
    textures_.erase(id);
}

// ---- text

Size HeadlessBackend::measureText(const std::string& text, const TextStyle& style) {
    float size = style.fontSize;
    float wrap = style.area.width;
    float widest = 0, line = 0;
    // Empty text has no height; otherwise each newline adds a line, even one at the very end.
    int lines = text.empty() ? 0 : 1;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the length, and a stray continuation byte counts as one
        // character. A sequence cut off at the end moves i past the size, which ends the loop.
        size_t len = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        i += len;
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        float w = c < 0x80 ? size / 2 : size;
        // Lines break between characters, not words. With size 20 and wrap 50, "abcdef" takes 10 a
        // letter: five fill the line, the sixth would reach 60 and wraps, giving 50 x 40. The test
        // for line > 0 keeps a character wider than the wrap from leaving an empty line before it.
        if (wrap > 0 && line > 0 && line + w > wrap) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += w;
    }
    widest = std::max(widest, line);
    return {widest, float(lines) * size};
}

// ---- frames and input

void HeadlessBackend::render(const DrawList& list, Size) {
    // Pointers from find, findPicture and findText point into last_, so they hold only until the
    // next render.
    last_ = list;
    ++frames_;
}

void HeadlessBackend::pollEvents(std::vector<InputEvent>& out) {
    for (InputEvent& e : input_)
        out.push_back(std::move(e));
    // The events left here are moved-from; clearing keeps them from being delivered twice.
    input_.clear();
}

// The director maps pixels back through its view when it delivers the touch.
Vec2 HeadlessBackend::pointToPixel(Vec2 point) const {
    return Director::getInstance()->getView().pointToPixel(point);
}

void HeadlessBackend::push(InputEvent::Type type, Vec2 pixel) {
    InputEvent e;
    e.type = type;
    e.pixel = pixel;
    input_.push_back(std::move(e));
}

void HeadlessBackend::touchDown(Vec2 p) {
    // The point is converted when queued, so a view changed before the poll does not move the
    // touch.
    push(InputEvent::Type::TouchBegan, pointToPixel(p));
}
void HeadlessBackend::touchMove(Vec2 p) {
    push(InputEvent::Type::TouchMoved, pointToPixel(p));
}
void HeadlessBackend::touchUp(Vec2 p) {
    push(InputEvent::Type::TouchEnded, pointToPixel(p));
}
void HeadlessBackend::touchCancel(Vec2 p) {
    push(InputEvent::Type::TouchCancelled, pointToPixel(p));
}

void HeadlessBackend::typeText(const std::string& utf8) {
    InputEvent e;
    e.type = InputEvent::Type::TextInput;
    // The whole string travels as one event, however many characters it has.
    e.text = utf8;
    input_.push_back(std::move(e));
}

// ---- looking at the last frame

const DrawCommand* HeadlessBackend::find(const Node* node) const {
    // The first match in draw order wins; clip commands are passed over even when they carry the
    // node.
    for (const DrawCommand& c : last_)
        if (c.node == node && c.kind != DrawKind::PushClip && c.kind != DrawKind::PopClip)
            return &c;
    return nullptr;
}

std::vector<const DrawCommand*> HeadlessBackend::findPicture(const std::string& picture) const {
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : last_)
        if (c.kind == DrawKind::Quad && c.picture == picture)
            out.push_back(&c);
    return out;
}

std::vector<const DrawCommand*> HeadlessBackend::findText(const std::string& part) const {
    std::vector<const DrawCommand*> out;
    // Matches any part of the text, so an empty part finds every text command.
    for (const DrawCommand& c : last_)
        if (c.kind == DrawKind::Text && c.text.find(part) != std::string::npos)
            out.push_back(&c);
    return out;
}

bool HeadlessBackend::drewPictureAt(const std::string& picture, Vec2 where, float tolerance) const {
    for (const DrawCommand* c : findPicture(picture)) {
        Vec2 m = center(*c);
        // The tolerance applies to each axis separately and includes its limit.
        if (std::fabs(m.x - where.x) <= tolerance && std::fabs(m.y - where.y) <= tolerance)
            return true;
    }
    return false;
}

Vec2 HeadlessBackend::center(const DrawCommand& c) {
    Vec2 sum;
    for (const Vec2& p : c.corners)
        sum = sum + p;
    return sum * 0.25f;
}

Rect HeadlessBackend::bounds(const DrawCommand& c) {
    // Starting from a corner rather than zero keeps the origin out of the box. A turned quad gets
    // the upright box around it.
    float minX = c.corners[0].x, maxX = minX, minY = c.corners[0].y, maxY = minY;
    for (const Vec2& p : c.corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

std::string HeadlessBackend::describe() const {
    // Indexed by the value of DrawKind, so the names must follow the enumerators' order.
    static const char* kKinds[] = {"quad", "text", "rect", "line", "clip", "unclip"};
    std::ostringstream out;
    for (const DrawCommand& c : last_) {
        Rect b = bounds(c);
        out << kKinds[int(c.kind)] << " node=" << c.node << " at (" << b.minX() << ", " << b.minY()
            << ") " << b.size.width << "x" << b.size.height << " alpha=" << int(c.color.a);
        if (!c.picture.empty())
            out << " picture=" << c.picture;
        if (!c.text.empty())
            out << " text=\"" << c.text << "\"";
        out << "\n";
    }
    return out.str();
}

// ---- session

HeadlessSession::HeadlessSession(Size framePixels) : backend(framePixels) {
    Director* d = Director::getInstance();
    // Attached before the reset, so the reset already runs with this backend in place.
    d->setBackend(&backend);
    d->reset();
}

HeadlessSession::~HeadlessSession() {
    Director* d = Director::getInstance();
    // The reset comes while the backend is still attached; the Director must then let go of it
    // before the member is destroyed.
    d->reset();
    d->setBackend(nullptr);
    MainThreadQueue::instance().clear();
}

void HeadlessSession::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        Director::getInstance()->mainLoop(dt);
}

void HeadlessSession::advance(float seconds, float dt) {
    // Rounds up to whole frames: 0.9 seconds at 0.25 a frame is 3.6, so four frames run. A dt of
    // zero or less runs none.
    if (dt > 0)
        step(int(std::ceil(seconds / dt)), dt);
}

}  // namespace eng
