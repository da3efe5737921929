#pragma once
// A headless director with a running scene and a folder of placeholder
// pictures (PNG headers of the sizes a test asks for).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HeadlessBackend.h"
#include "engine/Node.h"

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = eng::FileUtils::instance().searchPaths();
        eng::FileUtils::instance().setSearchPaths({dir_.path()});
        scene_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene_);
        session_.step();
    }
    void TearDown() override { eng::FileUtils::instance().setSearchPaths(savedPaths_); }

    // Writes `name` as a picture of w x h pixels.
    void picture(const std::string& name, uint32_t w, uint32_t h) {
        unsigned char png[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        for (int i = 0; i < 4; ++i) {
            png[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
            png[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
        }
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<char*>(png), 24);
    }

    // The primitives `node` drew in the last frame.
    std::vector<const eng::DrawCommand*> drawnBy(const eng::Node* node) const {
        std::vector<const eng::DrawCommand*> out;
        for (const eng::DrawCommand& c : session_.backend.lastFrame())
            if (c.node == node)
                out.push_back(&c);
        return out;
    }

    eng::HeadlessSession session_;
    testsupport::TempDir dir_;
    eng::Scene* scene_ = nullptr;
    std::vector<std::string> savedPaths_;
};
