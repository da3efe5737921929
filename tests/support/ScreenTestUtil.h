#pragma once
// The world a screen test runs in: a headless 800 x 480 window showing the
// 400 x 240 design area at content scale 2, the committed assets on the search
// path, and a settings store in a temporary folder.
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HeadlessBackend.h"
#include "engine/Node.h"
#include "engine/SettingsStore.h"

namespace testsupport {

class ScreenWorld {
public:
    ScreenWorld() : session({800, 480}) {
        auto* d = eng::Director::getInstance();
        d->getView().setDesignResolutionSize(400, 240);
        d->setContentScaleFactor(2);
        savedPaths_ = eng::FileUtils::instance().searchPaths();
        eng::FileUtils::instance().setSearchPaths({std::string(KOVI_SOURCE_DIR) + "/Resources"});
        eng::SettingsStore::instance().setDirectory(settingsDir.path());
    }
    ~ScreenWorld() { eng::FileUtils::instance().setSearchPaths(savedPaths_); }

    // Runs `scene` as the first scene and draws one frame.
    void run(eng::Scene* scene) {
        eng::Director::getInstance()->runWithScene(scene);
        session.step();
    }
    eng::HeadlessBackend& backend() { return session.backend; }

    TempDir settingsDir;
    eng::HeadlessSession session;

private:
    std::vector<std::string> savedPaths_;
};

}  // namespace testsupport
