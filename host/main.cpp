// kovi: the client on the desktop. Plays the host activity's part at start-up:
// installs the desktop host, creates the application object and runs it in a
// window (or headless), with the window's minimise and restore as the
// background and foreground notices.
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "DesktopHost.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "NetEngine.h"
#include "Protocol/LobbyCmd.h"
#include "Rewards/GetAward.h"
#include "ShellHooks.h"
#include "WebAddress.h"
#include "engine/BackendFactory.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InputScript.h"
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
    "                        settings, else the build's default)\n"
    "  --lobby-port N        the lobby server's port, 1 to 65535 (default 8300)\n"
    "  --web-host URL        the web service's base URL, such as http://127.0.0.1:8380\n"
    "                        (default: $KOVI_WEB_HOST, else the settings, else the build's)\n"
    "  --settings-dir DIR    where the settings file lives (default: the XDG folder)\n"
    "  --input FILE          run the steps of FILE as a player would (wait-scene NAME\n"
    "                        [SECONDS], wait-tag T1/T2 [SECONDS], wait SECONDS, tap X Y,\n"
    "                        tap-tag T1/T2, key back, type TEXT, shot FILE.png, quit);\n"
    "                        a bad script exits with 2, a failed step with 3\n"
    "  --award-shop          every way into the lobby hall leads to the award shop\n"
    "                        instead: the login scene's start and the visitor and\n"
    "                        account sign-ins (no screen opens the award group)\n"
    "  --help                this text\n";

struct ClientOptions {
    std::string lobbyHost;
    std::string webHost;
    std::string settingsDir;
    std::string inputFile;
    unsigned short lobbyPort = kLobbyServerPort;
    std::string error;
    bool help = false;
    bool awardShop = false;
};

ClientOptions parseClientOptions(const std::vector<std::string>& args) {
    ClientOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--award-shop") {
            o.awardShop = true;
        } else if (a == "--lobby-host" || a == "--settings-dir" || a == "--web-host" ||
                   a == "--input" || a == "--lobby-port") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                o.error = a + " needs a value";
                return o;
            }
            if (a == "--lobby-port") {
                const std::string& text = args[++i];
                unsigned value = 0;
                auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
                if (ec != std::errc() || p != text.data() + text.size() || value < 1 ||
                    value > 65535) {
                    o.error = "--lobby-port takes 1 to 65535, not " + text;
                    return o;
                }
                o.lobbyPort = static_cast<unsigned short>(value);
                continue;
            }
            std::string& value = a == "--lobby-host" ? o.lobbyHost
                                 : a == "--web-host" ? o.webHost
                                 : a == "--input"    ? o.inputFile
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
                eng::logPrint(eng::LogLevel::Info, "kovi", "scene: %s",
                              eng::screenClassName(running).c_str());
            }
        },
        &target);
}

void installHooks(bool awardShop) {
#ifdef KOVI_HAVE_ModeScene
    ShellHooks::lobbyHallScene = [] { return ModeScene::createScene(); };
    ModeScene::gameSceneFactory = betting::gameScene;
#endif
    if (awardShop) {
        ShellHooks::lobbyHallScene = [] { return GetAward::createScene(); };
    }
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
    // A bad script stops the run before the first frame.
    eng::InputScript script;
    if (!client.inputFile.empty()) {
        script = eng::loadInputScript(client.inputFile);
        if (!script.error.empty()) {
            std::fprintf(stderr, "kovi: --input %s: %s\n", client.inputFile.c_str(),
                         script.error.c_str());
            return 2;
        }
    }

    auto& settings = eng::SettingsStore::instance();
    if (!client.settingsDir.empty()) {
        settings.setDirectory(client.settingsDir);
    }
    const char* hostOption = client.lobbyHost.empty() ? nullptr : client.lobbyHost.c_str();
    LobbyAddress::set(lobbyServerHost(hostOption, &settings), client.lobbyPort);
    WebAddress::set(
        WebAddress::choose(client.webHost.empty() ? nullptr : client.webHost.c_str(), &settings));

    eng::FileUtils::instance().setSearchPaths({KOVI_RESOURCE_DIR});
    DesktopHost host(settings);
    host.install();
    installHooks(client.awardShop);

    std::string why;
    std::unique_ptr<eng::Backend> backend = eng::makeBackend(launch, &why);
    if (!backend) {
        std::fprintf(stderr, "kovi: %s\n", why.c_str());
        return 1;
    }
    // The native start-up entry: one line, then the one application object.
    eng::logPrint(eng::LogLevel::Debug, "main", "creating the application (lobby %s:%u)",
                  LobbyAddress::host(), static_cast<unsigned>(LobbyAddress::port()));
    // Scripted input joins the backend's own, so it takes the same way as the mouse.
    eng::ScriptedBackend scripted(*backend);
    eng::InputScriptRunner runner(
        std::move(script.steps), [&scripted](eng::InputEvent e) { scripted.inject(std::move(e)); });
    AppDelegate app;
    watchScenes();
    if (!client.inputFile.empty()) {
        runner.start();
    }
    int code = app.run(scripted, launch.run);
    if (!client.inputFile.empty() && code == 0 && !runner.finished()) {
        // The window closed or --frames ran out while a step was still waiting.
        eng::logPrint(eng::LogLevel::Error, "input", "line %d: %s: the run ended first",
                      runner.current()->line, runner.current()->source.c_str());
        code = eng::InputScriptRunner::kFailedStatus;
    } else if (code == 0) {
        code = runner.exitStatus();
    }
    runner.stop();
    eng::Director::getInstance()->getScheduler().unscheduleAll();
    // The connection's thread ends and is joined before the process does; the
    // transport goes first so that it never calls into a client already gone.
    NetEngine::destroyInstance();
    LobbyEngine::destroyInstance();
    host.uninstall();
    return code;
}
