// kovi-hall-shot: signs a visitor in against the lobby (127.0.0.1:8300 unless
// --lobby-host and --lobby-port say otherwise) and shows the lobby hall, so a screenshot of it can
// be taken without tapping through the login scene.
//
//   kovi-server & kovi-hall-shot --settings-dir DIR --frames 120 --screenshot hall.png
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DesktopHost.h"
#include "LobbyEngine.h"
#include "ModeScene.h"
#include "NetEngine.h"
#include "Protocol/Encoding.h"
#include "engine/BackendFactory.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace {

class HallShot : public eng::Application {
public:
    HallShot(std::string host, unsigned short port) : host_(std::move(host)), port_(port) {}

    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        director->setAnimationInterval(1.0 / 60);
        if (director->getView().getFrameSize().height > 240) {
            director->setContentScaleFactor(2);
        }
        director->getView().setDesignResolutionSize(400, 240);
        director->runWithScene(eng::Scene::create());

        LobbyEngine* lobby = LobbyEngine::getInstance();
        lobby->registNetEngine(NetEngine::getInstance());
        lobby->registListFinCallback([this] { showHall(); });
        lobby->registRegistOrLogonCallback([](CMD_MB_LogonRsp r) {
            if (!r.accepted()) {
                eng::logPrint(eng::LogLevel::Error, "hall-shot", "the sign-in was refused");
            }
        });
        CMD_MB_LogonOtherPlatform req;
        fillVisitorLogonRequest(req, "hall-shot", "hall-shot-uuid", "hall-shot-machine", 0,
                                visitorLogonDigest(eng::SettingsStore::instance()));
        if (!lobby->vistorRegist(req, host_.c_str(), port_)) {
            eng::logPrint(eng::LogLevel::Error, "hall-shot", "no lobby at %s", host_.c_str());
        }
        return true;
    }

private:
    void showHall() {
        LobbyEngine* lobby = LobbyEngine::getInstance();
        uint16_t nick[32];
        lobby->getNickName(nick);
        char text[128];
        UTF16toUTF8(nick, 32, text, sizeof text);
        auto& store = eng::SettingsStore::instance();
        store.setString("visitorNickName", text);
        store.setInt("gameId", static_cast<int>(lobby->getGameId()));
        eng::Director::getInstance()->getRunningScene()->pollUntil(
            [] { return NetEngine::getInstance()->IsConnectionResourceAvailable(); },
            [] { eng::Director::getInstance()->replaceScene(ModeScene::createScene()); });
    }

    std::string host_;
    unsigned short port_;
};

}  // namespace

int main(int argc, char** argv) {
    eng::LaunchOptions launch = eng::parseLaunchOptions(argc, argv);
    std::string host = "127.0.0.1";
    unsigned short port = 8300;
    auto& settings = eng::SettingsStore::instance();
    for (size_t i = 0; i + 1 < launch.rest.size(); i += 2) {
        if (launch.rest[i] == "--lobby-host") {
            host = launch.rest[i + 1];
        } else if (launch.rest[i] == "--lobby-port") {
            char* end = nullptr;
            const long value = std::strtol(launch.rest[i + 1].c_str(), &end, 10);
            if (*end != 0 || value < 1 || value > 65535) {
                std::fprintf(stderr, "kovi-hall-shot: --lobby-port takes 1 to 65535, not %s\n",
                             launch.rest[i + 1].c_str());
                return 2;
            }
            port = static_cast<unsigned short>(value);
        } else if (launch.rest[i] == "--settings-dir") {
            settings.setDirectory(launch.rest[i + 1]);
        }
    }
    if (!launch.error.empty()) {
        std::fprintf(stderr, "kovi-hall-shot: %s\n%s", launch.error.c_str(), eng::launchUsage());
        return 2;
    }
    eng::FileUtils::instance().setSearchPaths({KOVI_RESOURCE_DIR});
    DesktopHost desktop(settings);
    desktop.install();
    std::string why;
    auto backend = eng::makeBackend(launch, &why);
    if (!backend) {
        std::fprintf(stderr, "kovi-hall-shot: %s\n", why.c_str());
        return 1;
    }
    HallShot app(host, port);
    const int code = app.run(*backend, launch.run);
    eng::Director::getInstance()->getScheduler().unscheduleAll();
    desktop.uninstall();
    return code;
}
