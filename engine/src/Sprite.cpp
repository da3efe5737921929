/*
 * Loads pictures and shows parts of them: a cache keeps textures by path, frames name a rectangle
 * of a texture, sprites draw one such rectangle, and an animation action swaps frames over time.
 * Public rectangles are mostly in points, while frames and sprites store pixels clipped to the
 * texture, so the conversion happens once on the way in. Whatever way a sprite gets its picture,
 * it ends in Sprite::show, which sets texture, rectangle and content size together. The texture
 * and frame caches are shared by the whole program and hold on to their entries until these are
 * removed.
 */
#include "engine/Sprite.h"

#include <algorithm>
#include <cstdio>

#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace {

float scaleFactor() {
    return Director::getInstance()->getContentScaleFactor();
}

// Multiplies origin and size alike: at a scale factor of 2, {10,10,20,20} in points is
// {20,20,40,40} in pixels. toPoints is the inverse.
Rect toPixels(Rect points) {
    float f = scaleFactor();
    return {points.origin.x * f, points.origin.y * f, points.size.width * f,
            points.size.height * f};
}

Rect toPoints(Rect pixels) {
    float f = scaleFactor();
    return {pixels.origin.x / f, pixels.origin.y / f, pixels.size.width / f,
            pixels.size.height / f};
}

Rect fullRect(const Texture* t) {
    return t ? Rect(0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh())) : Rect();
}

// The part of `r` inside the texture; empty when they do not meet.
Rect clipTo(const Texture* t, Rect r) {
    if (!t)
        return {};
    Rect full = fullRect(t);
    // For a 100x50 texture, {90,40,20,20} is cut to {90,40,10,10}. A rectangle that only touches
    // an edge has no area and comes back empty.
    float x0 = std::max(r.minX(), 0.0f), y0 = std::max(r.minY(), 0.0f);
    float x1 = std::min(r.maxX(), full.maxX()), y1 = std::min(r.maxY(), full.maxY());
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// ---- Texture

Texture::~Texture() {
    // The backend may already be gone, and an id of 0 has nothing to release.
    if (Backend* b = Director::getInstance()->getBackend(); b && info_.id)
        b->releaseTexture(info_.id);
}

Size Texture::getContentSize() const {
    float f = scaleFactor();
    return {float(info_.width) / f, float(info_.height) / f};
}

TextureCache& TextureCache::instance() {
    // The cache is never deleted, so textures still in it at program exit do not run their
    // destructors during static teardown.
    static auto* cache = new TextureCache();
    return *cache;
}

// Returns the cached texture or loads it now. The key is the path as the caller wrote it, not the
// resolved one, so two spellings of one file give two entries. A failed load is not remembered:
// the next call tries, and logs, again.
Texture* TextureCache::addImage(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end())
        return it->second.get();
    std::string full = FileUtils::instance().fullPathFor(path);
    Backend* backend = Director::getInstance()->getBackend();
    std::optional<TextureInfo> info;
    if (!full.empty() && backend)
        info = backend->loadTexture(full);
    if (!info) {
        logPrint(LogLevel::Error, "engine", "picture \"%s\" %s", path.c_str(),
                 full.empty() ? "not found" : "cannot be read");
        return nullptr;
    }
    auto* texture = new Texture(path, *info);
    textures_[path] = texture;
    // The map entry now holds its own reference, so the one from creation is given up and the
    // cache is the sole owner. The returned pointer is borrowed.
    texture->release();
    return texture;
}

// Hands the backend the resolved paths of pictures not cached yet, each once. Nothing enters
// textures_ here; addImage still has to be called. Paths that cannot be resolved are skipped
// without a log line.
void TextureCache::prefetch(const std::vector<std::string>& paths) {
    Backend* backend = Director::getInstance()->getBackend();
    if (!backend) {
        return;
    }
    std::vector<std::string> full;
    for (const std::string& path : paths) {
        if (!textures_.contains(path)) {
            if (std::string f = FileUtils::instance().fullPathFor(path);
                !f.empty() && std::find(full.begin(), full.end(), f) == full.end()) {
                full.push_back(std::move(f));
            }
        }
    }
    backend->prefetchPictures(full);
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& path) {
    textures_.erase(path);
}

void TextureCache::removeUnusedTextures() {
    // A count of 1 is the cache's own reference, so nothing else holds the texture. Removing an
    // entry that is still in use elsewhere would only make the next addImage load a second copy.
    std::erase_if(textures_, [](const auto& e) { return e.second->getReferenceCount() == 1; });
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

// ---- SpriteFrame

SpriteFrame* SpriteFrame::create(Texture* texture, Rect rectPixels) {
    return createObject<SpriteFrame>(texture, rectPixels);
}

SpriteFrame* SpriteFrame::create(const std::string& file) {
    Texture* t = TextureCache::instance().addImage(file);
    return t ? create(t, fullRect(t)) : nullptr;
}

SpriteFrame* SpriteFrame::create(const std::string& file, Rect rectPoints) {
    Texture* t = TextureCache::instance().addImage(file);
    return t ? create(t, toPixels(rectPoints)) : nullptr;
}

bool SpriteFrame::init(Texture* texture, Rect rectPixels) {
    texture_ = texture;
    // The rectangle is clipped here once, so later readers of the frame can rely on it lying
    // inside the texture, or being empty.
    rect_ = clipTo(texture, rectPixels);
    return texture != nullptr;
}

Size SpriteFrame::getOriginalSize() const {
    return toPoints(rect_).size;
}

// ---- SpriteFrameCache

SpriteFrameCache& SpriteFrameCache::instance() {
    static auto* cache = new SpriteFrameCache();
    return *cache;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame)
        frames_[name] = frame;
}

namespace {

// "{{x,y},{w,h}}" as frame lists write rectangles.
std::optional<Rect> parseRectText(const std::string& text) {
    float x, y, w, h;
    // Spaces in the pattern match any run of white space, including none, so "{{2,4},{30,40}}" and
    // "{ {2, 4}, {30, 40} }" both give x 2, y 4, width 30, height 40. Fewer than four numbers
    // means no rectangle.
    if (std::sscanf(text.c_str(), " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h) != 4)
        return std::nullopt;
    return Rect(x, y, w, h);
}

// Accepts three layouts of an entry: a text rectangle under "frame", then under "textureRect",
// then separate number fields. The first key present decides: a "frame" that does not parse gives
// no rectangle, and the other forms are not tried.
std::optional<Rect> frameRect(const PlistValue& entry) {
    for (const char* key : {"frame", "textureRect"})
        if (!entry[key].isNone())
            return parseRectText(entry[key].asString());
    if (!entry["width"].isNone())
        return Rect(float(entry["x"].asDouble()), float(entry["y"].asDouble()),
                    float(entry["width"].asDouble()), float(entry["height"].asDouble()));
    return std::nullopt;
}

}  // namespace

// Loads the list's texture, then files one frame per entry under its name, replacing a frame of
// the same name. Returns how many were added; an unreadable list or picture gives 0, and a bad
// entry is skipped without stopping the rest.
size_t SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    auto text = FileUtils::instance().readFile(plist);
    std::string error;
    auto root = text ? parsePlist(*text, &error) : std::nullopt;
    if (!root || root->type() != PlistValue::Type::Dictionary) {
        logPrint(LogLevel::Error, "engine", "frame list \"%s\" cannot be read%s%s", plist.c_str(),
                 error.empty() ? "" : ": ", error.c_str());
        return 0;
    }
    // The picture is looked up beside the list: "ui/icons.plist" gives "ui/". Without a slash,
    // find_last_of returns npos, adding 1 wraps to 0, and the folder is empty.
    std::string folder = plist.substr(0, plist.find_last_of('/') + 1);
    std::string textureFile = (*root)["metadata"]["textureFileName"].asString();
    // A list that names no picture falls back to its own name, so "ui/icons.plist" uses
    // "ui/icons.png".
    textureFile = textureFile.empty() ? plist.substr(0, plist.find_last_of('.')) + ".png"
                                      : folder + textureFile;
    Texture* texture = TextureCache::instance().addImage(textureFile);
    if (!texture)
        return 0;
    size_t added = 0;
    for (const auto& [name, entry] : (*root)["frames"].asDict()) {
        auto rect = frameRect(entry);
        if (!rect) {
            logPrint(LogLevel::Warn, "engine", "frame list \"%s\": frame \"%s\" has no rectangle",
                     plist.c_str(), name.c_str());
            continue;
        }
        addSpriteFrame(SpriteFrame::create(texture, *rect), name);
        ++added;
    }
    return added;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        logPrint(LogLevel::Error, "engine", "sprite frame \"%s\" not found", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}
void SpriteFrameCache::removeAllSpriteFrames() {
    frames_.clear();
}

// ---- Sprite

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

Sprite* Sprite::create() {
    return createObject<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = create();
    // If the file cannot be loaded the sprite still exists, with no texture and zero size, and
    // draws nothing. Callers get no null to check for a missing picture.
    s->setTexture(file);
    return s;
}

Sprite* Sprite::create(const std::string& file, Rect rectPoints) {
    Sprite* s = create();
    s->show(TextureCache::instance().addImage(file), toPixels(rectPoints));
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* s = create();
    s->setTexture(texture);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture, Rect rectPoints) {
    Sprite* s = create();
    s->show(texture, toPixels(rectPoints));
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* s = create();
    s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName(name));
}

// The one place that changes the picture. Texture, pixel rectangle and content size must change
// together, because draw reads the source from the rectangle and the corners from the size. A null
// texture empties both.
void Sprite::show(Texture* texture, Rect rectPixels) {
    texture_ = texture;
    rectPixels_ = clipTo(texture, rectPixels);
    setContentSize(toPoints(rectPixels_).size);
}

void Sprite::setTexture(const std::string& file) {
    setTexture(TextureCache::instance().addImage(file));
}

void Sprite::setTexture(Texture* texture) {
    show(texture, fullRect(texture));
}

void Sprite::setTextureRect(Rect rectPoints) {
    show(texture_.get(), toPixels(rectPoints));
}

Rect Sprite::getTextureRect() const {
    return toPoints(rectPixels_);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // A null frame keeps the present picture, so an unknown frame name leaves the sprite
    // unchanged. setTexture with null clears it instead.
    if (frame)
        show(frame->getTexture(), frame->getRectInPixels());
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName(name));
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // Builds a new frame on each call, so pointers from two calls differ even when the picture is
    // the same.
    return texture_ ? SpriteFrame::create(texture_.get(), rectPixels_) : nullptr;
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    // Compares texture and rectangle rather than frame identity, since the sprite does not
    // remember which frame object it was given.
    return frame && frame->getTexture() == texture_.get() &&
           frame->getRectInPixels() == rectPixels_;
}

void Sprite::draw(DrawList& out, const Affine& toWorld, uint8_t opacity) {
    // Nothing to show, so no command is queued.
    if (!texture_ || rectPixels_.size.width <= 0 || rectPixels_.size.height <= 0)
        return;
    DrawCommand cmd;
    cmd.kind = DrawKind::Quad;
    cmd.node = this;
    cmd.picture = texture_->getPath();
    cmd.texture = texture_->getId();
    cmd.source = rectPixels_;
    Size s = getContentSize();
    corners(toWorld, {0, 0, s.width, s.height}, cmd.corners);
    // Mirroring swaps the corners and leaves the source rectangle alone, so position and size stay
    // put. Both flips together turn the order 0,1,2,3 into 2,3,0,1, a half turn.
    if (flipX_)
        std::swap(cmd.corners[0], cmd.corners[1]), std::swap(cmd.corners[2], cmd.corners[3]);
    if (flipY_)
        std::swap(cmd.corners[0], cmd.corners[3]), std::swap(cmd.corners[1], cmd.corners[2]);
    Color3B c = getColor();
    cmd.color = {c.r, c.g, c.b, opacity};
    out.push_back(std::move(cmd));
}

// ---- Animation

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame,
                             unsigned loops) {
    return createObject<Animation>(frames, delayPerFrame, loops);
}

Animation* Animation::createWithFiles(const std::vector<std::string>& files, float delayPerFrame,
                                      unsigned loops) {
    Animation* a = create({}, delayPerFrame, loops);
    // A file that fails to load adds no frame, so the animation may be shorter than the list.
    for (const std::string& file : files)
        a->addSpriteFrameWithFile(file);
    return a;
}

Animation* Animation::createWithRects(const std::string& file, const std::vector<Rect>& rects,
                                      float delayPerFrame, unsigned loops) {
    Animation* a = create({}, delayPerFrame, loops);
    // The texture is fetched once for all rectangles; if that fails, the animation stays empty.
    if (Texture* t = TextureCache::instance().addImage(file))
        for (const Rect& r : rects)
            a->addSpriteFrame(SpriteFrame::create(t, toPixels(r)));
    return a;
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops) {
    for (SpriteFrame* f : frames)
        addSpriteFrame(f);
    delay_ = delayPerFrame;
    loops_ = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame)
        frames_.emplace_back(frame);
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
    addSpriteFrame(SpriteFrame::create(file));
}

// ---- Animate

Animate* Animate::create(Animation* animation) {
    return createObject<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    animation_ = animation;
    setDuration(animation ? animation->getDuration() : 0);
    return animation != nullptr;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    // Remembers the picture shown at the start so that stop can put it back. A target that is not
    // a sprite leaves it null, and update then does nothing.
    original_ = sprite ? sprite->getSpriteFrame() : nullptr;
    // No frame has index -1, so the first update always sets its frame.
    shown_ = -1;
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(target_);
        sprite && original_ && animation_->getRestoreOriginalFrame())
        sprite->setSpriteFrame(original_.get());
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty())
        return;
    size_t total = frames.size() * std::max(1u, animation_->getLoops());
    // With 4 frames and 2 loops there are 8 steps: t = 0.6 gives step 4, which is frame 0 of the
    // second loop. At t = 1 the product is 8, one past the end, and the min holds it at step 7,
    // the last frame.
    size_t index = std::min(total - 1, size_t(t * float(total)));
    int frame = int(index % frames.size());
    // Many updates fall within one frame's time; only a change touches the sprite.
    if (frame != shown_) {
        sprite->setSpriteFrame(frames[size_t(frame)].get());
        shown_ = frame;
    }
}

ActionInterval* Animate::clone() const {
    // The copy shares the same Animation object, so later changes to it show in both actions.
    return create(animation_.get());
}

ActionInterval* Animate::reverse() const {
    std::vector<SpriteFrame*> frames;
    for (auto it = animation_->getFrames().rbegin(); it != animation_->getFrames().rend(); ++it)
        frames.push_back(it->get());
    Animation* a = Animation::create(frames, animation_->getDelayPerUnit(), animation_->getLoops());
    // Animation::create does not take this flag, so it has to be carried over by hand. The frames
    // themselves are shared, only their order is new.
    a->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(a);
}

}  // namespace eng
