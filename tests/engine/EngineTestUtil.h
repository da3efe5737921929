#pragma once
// Small fixtures for the engine tests: a headless session, pictures on disk
// (only the PNG header matters to the headless backend) and a log catcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HeadlessBackend.h"
#include "engine/Log.h"

namespace enginetest {

// A folder of pictures on the asset search path for the life of the object.
class PictureFolder {
public:
    PictureFolder() {
        dir_ = std::filesystem::temp_directory_path() /
               ("kovi-engine-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        saved_ = eng::FileUtils::instance().searchPaths();
        eng::FileUtils::instance().setSearchPaths({dir_.string()});
    }
    ~PictureFolder() {
        eng::FileUtils::instance().setSearchPaths(saved_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A PNG header (signature and IHDR) of the given size.
    void png(const std::string& name, uint32_t w, uint32_t h) const {
        auto path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        const unsigned char sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                     0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        out.write(reinterpret_cast<const char*>(sig), sizeof sig);
        for (uint32_t v : {w, h}) {
            const char be[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            out.write(be, 4);
        }
        const char rest[] = {8, 6, 0, 0, 0};
        out.write(rest, sizeof rest);
    }
    void text(const std::string& name, const std::string& contents) const {
        std::ofstream(dir_ / name) << contents;
    }
    std::string path() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
    std::vector<std::string> saved_;
};

// Collects log lines while alive.
class LogCatcher {
public:
    LogCatcher() {
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& text) {
            lines.push_back(tag + ": " + text);
        });
    }
    ~LogCatcher() { eng::setLogSink({}); }
    size_t count(const std::string& part) const {
        size_t n = 0;
        for (const auto& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

// A running scene in a headless session; tests add nodes to `scene`.
struct SceneFixture : ::testing::Test {
    SceneFixture() {
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        session.step();
    }
    eng::HeadlessSession session;
    eng::Scene* scene = nullptr;
};

}  // namespace enginetest
