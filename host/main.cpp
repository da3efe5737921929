// kovi: the client on the desktop. Plays the host activity's part at start-up:
// installs the desktop host, creates the application object and runs it in a
// window (or headless), with the window's minimise and restore as the
// background and foreground notices.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "AppDelegate.h"
#include "DesktopHost.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "Protocol/LobbyCmd.h"
#include "ShellHooks.h"
#include "WebAddress.h"
#include "engine/BackendFactory.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#ifdef KOVI_HAVE_ModeScene
#include "Betting/GameScenes.h"
#include "ModeScene.h"
#endif
#ifdef KOVI_HAVE_AccountLogin
#include "AccountLogin.h"
#endif

namespace {

const char* kUsage =
    "usage: kovi [options]\n"
    "  --lobby-host HOST     the lobby server (default: $KOVI_LOBBY_HOST, else the\n"
    "                        settings, else the build's default); the port is 8300\n"
    "  --web-host URL        the web service's base URL, such as http://127.0.0.1:8380\n"
    "                        (default: $KOVI_WEB_HOST, else the settings, else the build's)\n"
    "  --settings-dir DIR    where the settings file lives (default: the XDG folder)\n"
    "  --help                this text\n";

struct ClientOptions {
    std::string lobbyHost;
    std::string webHost;
    std::string settingsDir;
    std::string error;
    bool help = false;
};

ClientOptions parseClientOptions(const std::vector<std::string>& args) {
    ClientOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--lobby-host" || a == "--settings-dir" || a == "--web-host") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                o.error = a + " needs a value";
                return o;
            }
            std::string& value = a == "--lobby-host" ? o.lobbyHost
                                 : a == "--web-host" ? o.webHost
                                                     : o.settingsDir;
            value = args[++i];
            if (a == "--web-host" && !WebAddress::isBaseUrl(value)) {
                o.error = "--web-host needs a base URL such as http://127.0.0.1:8380";
                return o;
            }
        } else {
            o.error = "unknown option " + a;
            return o;
        }
    }
    return o;
}

// The screen's class (the scene's first child), for the "scene:" line.
std::string sceneName(eng::Scene* scene) {
    const eng::Node* screen = scene;
    if (!scene->getChildren().empty()) {
        screen = scene->getChildren().front();
    }
    const char* mangled = typeid(*screen).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

// One line each time the running scene changes, so a script can follow it.
// A new scene always exists beside the old one when it replaces it, so the
// pointer alone tells the change.
void watchScenes() {
    static int target;
    static eng::Scene* last = nullptr;
    eng::Director::getInstance()->getScheduler().scheduleUpdate(
        [](float) {
            eng::Scene* running = eng::Director::getInstance()->getRunningScene();
            if (running != nullptr && running != last) {
                last = running;
                eng::logPrint(eng::LogLevel::Info, "kovi", "scene: %s", sceneName(running).c_str());
            }
        },
        &target);
}

void installHooks() {
#ifdef KOVI_HAVE_ModeScene
    ShellHooks::lobbyHallScene = [] { return ModeScene::createScene(); };
    ModeScene::gameSceneFactory = betting::gameScene;
#endif
#ifdef KOVI_HAVE_AccountLogin
    ShellHooks::accountLoginDialog = []() -> eng::Layer* { return AccountLogin::create(); };
#endif
}

}  // namespace

int main(int argc, char** argv) {
    eng::LaunchOptions launch = eng::parseLaunchOptions(argc, argv);
    ClientOptions client = parseClientOptions(launch.rest);
    if (client.help) {
        std::printf("%s%s", kUsage, eng::launchUsage());
        return 0;
    }
    const std::string& error = !launch.error.empty() ? launch.error : client.error;
    if (!error.empty()) {
        std::fprintf(stderr, "kovi: %s\n%s%s", error.c_str(), kUsage, eng::launchUsage());
        return 2;
    }

    auto& settings = eng::SettingsStore::instance();
    if (!client.settingsDir.empty()) {
        settings.setDirectory(client.settingsDir);
    }
    const char* hostOption = client.lobbyHost.empty() ? nullptr : client.lobbyHost.c_str();
    LobbyAddress::set(lobbyServerHost(hostOption, &settings), kLobbyServerPort);
    WebAddress::set(
        WebAddress::choose(client.webHost.empty() ? nullptr : client.webHost.c_str(), &settings));

    eng::FileUtils::instance().setSearchPaths({KOVI_RESOURCE_DIR});
    DesktopHost host(settings);
    host.install();
    installHooks();

    std::string why;
    std::unique_ptr<eng::Backend> backend = eng::makeBackend(launch, &why);
    if (!backend) {
        std::fprintf(stderr, "kovi: %s\n", why.c_str());
        return 1;
    }
    // The native start-up entry: one line, then the one application object.
    eng::logPrint(eng::LogLevel::Debug, "main", "creating the application (lobby %s:%u)",
                  LobbyAddress::host(), static_cast<unsigned>(LobbyAddress::port()));
    AppDelegate app;
    watchScenes();
    const int code = app.run(*backend, launch.run);
    eng::Director::getInstance()->getScheduler().unscheduleAll();
    host.uninstall();
    return code;
}
