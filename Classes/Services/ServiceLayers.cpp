/*
 * Looks up texts and assembles layers for several screens; the functions keep no state between
 * calls, and the caller adds the returned layer to its own tree.
 */
#include "Services/ServiceLayers.h"

#include <array>

#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Dictionary.h"
#include "engine/Sprite.h"

namespace services {

std::string text(const char* file, const std::string& key) {
    return eng::Dictionary::createWithContentsOfFile(file).valueForKey(key);
}

eng::Layer* protectLayer() {
    return shell::busyLayer(0, {0, 0, 0, 0});
}

// The text is white whatever look asks for. The wrapper holds look by reference, so
// createPromptBox has to call it before this function returns.
eng::Layer* promptLayer(const std::string& message,
                        const std::function<account::PromptLook(eng::Size)>& look,
                        std::function<void()> onConfirm, int boxZ, int boxTag) {
    auto* layer = eng::Layer::create();
    shell::swallowTouches(layer);
    auto* box = account::createPromptBox(
        message,
        [&look](eng::Size s) {
            account::PromptLook l = look(s);
            l.whiteText = true;
            return l;
        },
        std::move(onConfirm));
    box->setPosition(VisibleRect::center());
    layer->addChild(box, boxZ, boxTag);
    return layer;
}

std::string levelKey(uint32_t experience) {
    // The first experience of each title from the second on.
    static constexpr std::array<uint32_t, 19> kStarts{
        60,    160,   320,   560,   920,   1400,   2080,   3200,   4800,   7200,
        10800, 16000, 27200, 48000, 80000, 136000, 240000, 400000, 1000000};
    size_t level = 1;
    // Counts the starts reached: 59 stays at level 1, 60 gives 2, 200 gives 3, and from 1000000 on
    // the size check stops the count at 20.
    while (level <= kStarts.size() && experience >= kStarts[level - 1]) {
        ++level;
    }
    return "LevelItem" + std::to_string(level);
}

}  // namespace services
