#pragma once
// Pictures: textures and their cache, sprite frames and their cache, sprites,
// and frame animations.
//
//   auto* s = eng::Sprite::create("loginPage/bg.png");
//   auto* part = eng::Sprite::create("strip.png", eng::Rect(0, 0, 40, 10));
//   s->setTexture("other.png");
//   auto* anim = eng::Animation::createWithFiles({"horn1.png", "horn2.png"}, 0.2f);
//   s->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
//
// Sizes and rectangles given here are design points; a picture of W x H pixels
// is W / f x H / f points with f the content scale factor. A missing picture
// gives an empty sprite (size 0, draws nothing) and one log line; a rectangle
// reaching past the picture is clipped to it. Main thread only.
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Actions.h"
#include "engine/Backend.h"
#include "engine/Node.h"

namespace eng {

class Texture : public Ref {
public:
    Texture(std::string path, TextureInfo info) : path_(std::move(path)), info_(info) {}
    ~Texture() override;
    // As it was asked for (relative path).
    const std::string& getPath() const { return path_; }
    TextureId getId() const { return info_.id; }
    int getPixelsWide() const { return info_.width; }
    int getPixelsHigh() const { return info_.height; }
    // Design points.
    Size getContentSize() const;

private:
    std::string path_;
    TextureInfo info_;
};

// Textures by path, loaded through eng::FileUtils and the backend.
class TextureCache {
public:
    static TextureCache& instance();
    // nullptr (and one log line) when the picture cannot be read.
    Texture* addImage(const std::string& path);
    // Has the backend read these pictures ahead (those not cached yet), for
    // a screen that is about to load them all at once.
    void prefetch(const std::vector<std::string>& paths);
    Texture* getTextureForKey(const std::string& path) const;
    void removeTextureForKey(const std::string& path);
    // Drops textures that no sprite uses any more.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

// A rectangle of a texture, in texture pixels (origin top-left).
class SpriteFrame : public Ref {
public:
    SpriteFrame() = default;
    // `rectPixels` is clipped to the texture.
    static SpriteFrame* create(Texture* texture, Rect rectPixels);
    // The whole picture, or a rectangle of it in points; nullptr when missing.
    static SpriteFrame* create(const std::string& file);
    static SpriteFrame* create(const std::string& file, Rect rectPoints);
    bool init(Texture* texture, Rect rectPixels);

    Texture* getTexture() const { return texture_.get(); }
    Rect getRectInPixels() const { return rect_; }
    // Design points.
    Size getOriginalSize() const;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
};

// Frames by name (frame lists, or frames added from code).
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // A frame-list plist (frames/<name>/frame "{{x,y},{w,h}}" and a texture
    // file named in metadata/textureFileName or beside the plist). Returns the
    // number of frames added; 0 with a log line when it cannot be read.
    size_t addSpriteFramesWithFile(const std::string& plist);
    // nullptr (and one log line) for an unknown name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeAllSpriteFrames();

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
};

class Sprite : public Node {
public:
    static Sprite* create();
    // A missing file gives an empty sprite (never nullptr).
    static Sprite* create(const std::string& file);
    // `rectPoints` in design points of the picture, clipped to it.
    static Sprite* create(const std::string& file, Rect rectPoints);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, Rect rectPoints);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    bool init() override;

    // The whole picture; a missing one empties the sprite.
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // A rectangle of the current texture, in design points (clipped).
    void setTextureRect(Rect rectPoints);
    // The shown rectangle in design points.
    Rect getTextureRect() const;
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    // The frame now shown (a new object each call).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    void setFlippedX(bool flipped) { flipX_ = flipped; }
    void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(DrawList& out, const Affine& toWorld, uint8_t opacity) override;

private:
    void show(Texture* texture, Rect rectPixels);

    RefPtr<Texture> texture_;
    Rect rectPixels_;
    bool flipX_ = false, flipY_ = false;
};

// Frames shown one after another.
class Animation : public Ref {
public:
    Animation() = default;
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame,
                             unsigned loops = 1);
    // Frames from picture files; missing ones are left out (with a log line).
    static Animation* createWithFiles(const std::vector<std::string>& files, float delayPerFrame,
                                      unsigned loops = 1);
    // Frames from rectangles (design points) of one picture.
    static Animation* createWithRects(const std::string& file, const std::vector<Rect>& rects,
                                      float delayPerFrame, unsigned loops = 1);
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops);
    void addSpriteFrame(SpriteFrame* frame);
    void addSpriteFrameWithFile(const std::string& file);

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    void setDelayPerUnit(float delay) { delay_ = delay; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    // Restore the frame the sprite showed before, when the animation ends or stops.
    void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
    bool getRestoreOriginalFrame() const { return restore_; }
    float getDuration() const { return delay_ * float(frames_.size()) * float(loops_); }

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0.1f;
    unsigned loops_ = 1;
    bool restore_ = false;
};

// Runs an Animation on a sprite (other nodes are left alone).
class Animate final : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;
    Animation* getAnimation() const { return animation_.get(); }

private:
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> original_;
    int shown_ = -1;
};

}  // namespace eng
