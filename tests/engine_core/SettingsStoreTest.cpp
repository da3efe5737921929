/*
 * Exercises a settings store that keeps typed values in memory and writes them to a JSON file on
 * flush. Most tests follow one path: set values, flush, then open a second store on the same
 * folder, so that what is read must have come from disk. Others write a broken file by hand before
 * a store loads it, and check what is kept, what is logged and which copies are left. Each test
 * that touches files works in its own temporary folder. The log sink, the umask and the
 * environment belong to the whole process, so tests that change them put them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using eng::SettingsStore;

// Binary mode keeps the bytes as they are, so two reads can be compared exactly. A file that
// cannot be opened gives an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream is closed at the end of the statement, so the text is in the file before a
// store opens it. Earlier content is replaced.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The mask drops the file type and keeps the permission bits for owner, group and others. If stat
// fails, the check reports it and the zeroed struct gives mode 0.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// Collects the log lines of one test.
struct LogLines {
    std::vector<std::string> lines;
    LogLines() {
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& text) {
            lines.push_back(tag + ": " + text);
        });
    }
    // The sink holds a pointer to this object, so it has to be taken out before the lines are
    // destroyed.
    ~LogLines() { eng::setLogSink({}); }
};

// Takes ints so that callers can list loop counters in braces without a narrowing error; each
// value is cut to its low eight bits.
SettingsStore::Data bytes(std::initializer_list<int> list) {
    SettingsStore::Data out;
    for (int b : list) {
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

TEST(SettingsStore, TypedValuesSurviveFlushAndFreshLoad) {
    testsupport::TempDir dir;
    SettingsStore::Data digest(66);
    for (size_t i = 0; i < digest.size(); ++i) {
        digest[i] = static_cast<uint8_t>(i * 37);  // zeros and high bytes included
    }
    const std::string nickname = "玩家\"一号\"\\\n";
    {
        SettingsStore store(dir.path());
        store.setBool("UserOrVisitorSinin", true);
        // This is the smallest int, written as a subtraction because 2147483648 alone does not fit
        // an int.
        store.setInt("id", -2147483647 - 1);
        store.setInt("VoiceSwitch", 2);
        store.setFloat("f", 0.1f);
        // This is the next double above 51, so writing too few digits would read back as plain 51.
        store.setDouble("MusicValue", 51.000000000000007);
        store.setString("visitorNickName", nickname);
        // The explicit length keeps the nul and the b after it; built from the bare literal, the
        // string would end at "a".
        store.setString("withNul", std::string("a\0b", 3));
        store.setData("VisitorBankPassword", digest.data(), digest.size());
        store.setData("empty", nullptr, 0);
        ASSERT_TRUE(store.flush());
    }
    SettingsStore again(dir.path());
    EXPECT_TRUE(again.getBool("UserOrVisitorSinin"));
    EXPECT_EQ(again.getInt("id"), -2147483647 - 1);
    EXPECT_EQ(again.getInt("VoiceSwitch"), 2);
    EXPECT_EQ(again.getFloat("f"), 0.1f);
    EXPECT_EQ(again.getDouble("MusicValue"), 51.000000000000007);
    EXPECT_EQ(again.getString("visitorNickName"), nickname);
    EXPECT_EQ(again.getString("withNul"), std::string("a\0b", 3));
    EXPECT_EQ(again.getData("VisitorBankPassword"), digest);
    EXPECT_TRUE(again.contains("empty"));
    EXPECT_TRUE(again.getData("empty").empty());

    // People can read it: type-tagged JSON, data as hex.
    const std::string text = readText(dir / SettingsStore::kFileName);
    EXPECT_NE(text.find("\"VoiceSwitch\""), std::string::npos);
    EXPECT_NE(text.find("\"type\":\"data\""), std::string::npos);
    // The first six bytes are 0, 37, 74, 111, 148 and 185, which in hex are 00, 25, 4a, 6f, 94 and
    // b9.
    EXPECT_NE(text.find("00254a6f94b9"), std::string::npos);
}

TEST(SettingsStore, AbsentOrOtherKindGivesDefault) {
    testsupport::TempDir dir;
    SettingsStore store(dir.path());
    EXPECT_FALSE(store.getBool("missing"));
    EXPECT_TRUE(store.getBool("missing", true));
    EXPECT_EQ(store.getInt("missing", 7), 7);
    EXPECT_EQ(store.getFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(store.getDouble("missing", 2.5), 2.5);
    EXPECT_EQ(store.getString("missing", "dflt"), "dflt");
    EXPECT_TRUE(store.getData("missing").empty());

    // Numbers and booleans read as each other, as the screens do with
    // "amendVistorNickName" (written as 1, read as a flag).
    store.setInt("amendVistorNickName", 1);
    store.setDouble("MusicValue", 42.75);
    store.setDouble("huge", 1e300);
    store.setString("name", "12");
    const uint8_t raw[] = {1, 2};
    store.setData("blob", raw, sizeof raw);
    EXPECT_TRUE(store.getBool("amendVistorNickName"));
    EXPECT_EQ(store.getDouble("amendVistorNickName"), 1.0);
    // The fraction is cut off, not rounded: 42.75 reads as 42.
    EXPECT_EQ(store.getInt("MusicValue"), 42);
    EXPECT_EQ(store.getInt("huge", -1), -1);  // does not fit an int
    EXPECT_EQ(store.getFloat("huge", -1), -1);
    // This is 2^31, one more than the largest int. A range check against that int turned into a
    // float would miss it, since the conversion rounds up to this same value.
    store.setFloat("edge", 2147483648.0f);
    EXPECT_EQ(store.getInt("edge", -1), -1);
    store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store.getInt("nan", -1), -1);
    EXPECT_TRUE(std::isnan(store.getDouble("nan")));
    // Text is not parsed as a number, even when it looks like one: "12" gives the default.
    EXPECT_EQ(store.getInt("name", -1), -1);
    EXPECT_EQ(store.getString("blob", "x"), "x");
    EXPECT_TRUE(store.getData("name").empty());

    store.remove("name");
    EXPECT_FALSE(store.contains("name"));
}

TEST(SettingsStore, FileIsOwnerOnlyInAnOwnerOnlyFolder) {
    testsupport::TempDir dir;
    const std::string folder = dir / "config/kovi";
    // With no umask in the way, the modes checked below are those the store asks for itself, not
    // the result of a strict mask on the test machine. The mask applies to the whole process, so
    // it is put back right after the flush.
    const mode_t oldMask = ::umask(0);
    {
        SettingsStore store(folder);
        store.setString("VisitorPasswordASCII", "0123456789abcdef0123456789abcdef");
        EXPECT_TRUE(store.flush());
    }
    ::umask(oldMask);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/" + SettingsStore::kFileName), 0600u);
    // Only the file itself is left: no temporary copies.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(SettingsStore, FlushInterruptedBeforeRenameKeepsPreviousFile) {
    testsupport::TempDir dir;
    SettingsStore store(dir.path());
    store.setInt("gameId", 1001);
    ASSERT_TRUE(store.flush());
    const std::string before = readText(dir / SettingsStore::kFileName);

    std::string strayTemp;
    // The hook is called with the path of the temporary file once that is written but not yet
    // renamed. Returning false makes flush stop there and fail, which leaves the same files behind
    // as a crash at that point.
    store.setBeforeRenameHook([&](const std::string& temp) {
        strayTemp = temp;
        return false;  // the process dies here
    });
    store.setInt("gameId", 2002);
    EXPECT_FALSE(store.flush());
    ASSERT_FALSE(strayTemp.empty());
    EXPECT_TRUE(fs::exists(strayTemp));
    EXPECT_EQ(readText(dir / SettingsStore::kFileName), before);
    // A fresh store sees what a restarted client would see: the old 1001, although the first store
    // still holds 2002 in memory.
    EXPECT_EQ(SettingsStore(dir.path()).getInt("gameId"), 1001);

    // The change is still pending and the next flush writes it.
    store.setBeforeRenameHook({});
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(dir.path()).getInt("gameId"), 2002);
}

TEST(SettingsStore, DamagedFileIsSetAsideAndKept) {
    // These files are unusable as a whole: cut off, empty, or valid JSON without the expected
    // outer objects. Nothing can be saved from them, so the file itself is moved aside.
    const std::string cases[] = {
        "{\"kovi-settings\": 1, \"values\": {\"id\": {\"type\": \"int\", \"value\": 5}",  // cut off
        "",
        "[1, 2, 3]",
        "{\"values\": 3}",
        "{\"id\": {\"type\": \"int\", \"value\": 5}}",
        // Well formed but too deep to read without exhausting the stack.
        "{\"kovi-settings\": 1, \"values\": {\"id\": " + std::string(100000, '[') +
            std::string(100000, ']') + "}}",
    };
    for (const std::string& damaged : cases) {
        // The trace is cut to 80 characters because the deeply nested case is over 200,000
        // characters long.
        SCOPED_TRACE(damaged.substr(0, 80));
        testsupport::TempDir dir;
        const std::string file = dir / SettingsStore::kFileName;
        writeText(file, damaged);
        // The store loads in its constructor, so the sink has to be in place before the store is
        // made.
        LogLines log;
        SettingsStore store(dir.path());
        EXPECT_FALSE(store.contains("id"));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("damaged"), std::string::npos);
        EXPECT_NE(log.lines[0].find(".damaged-1"), std::string::npos);
        EXPECT_EQ(readText(file + ".damaged-1"), damaged);
        EXPECT_FALSE(fs::exists(file));

        // The client goes on: a new file is written, the damaged copy stays.
        store.setInt("id", 9);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(SettingsStore(dir.path()).getInt("id"), 9);
        EXPECT_EQ(readText(file + ".damaged-1"), damaged);
    }
}

TEST(SettingsStore, OneBadValueIsDroppedAndTheOthersAreKept) {
    // The bad entry "id" beside a sound one; the visitor's name must survive.
    const std::string bad[] = {
        "{\"id\": 5}",
        "{\"id\": {\"type\": \"int\", \"value\": \"5\"}}",
        "{\"id\": {\"type\": \"int\", \"value\": 5000000000}}",
        "{\"id\": {\"type\": \"data\", \"value\": \"abc\"}}",
        "{\"id\": {\"type\": \"data\", \"value\": \"zz\"}}",
        "{\"id\": {\"type\": \"colour\", \"value\": 1}}",
        "{\"id\": {\"type\": \"float\", \"value\": 1e300}}",
        "{\"id\": {\"value\": 1}}",
    };
    for (const std::string& entry : bad) {
        SCOPED_TRACE(entry);
        testsupport::TempDir dir;
        const std::string file = dir / SettingsStore::kFileName;
        // Dropping the outer braces of the entry lets it join the sound value in one object:
        // {"id": 5} becomes "id": 5 after the comma.
        const std::string text =
            "{\"kovi-settings\": 1, \"values\": {\"visitorName\": {\"type\": \"string\", "
            "\"value\": \"phone\"}, " +
            entry.substr(1, entry.size() - 2) + "}}";
        writeText(file, text);
        LogLines log;
        SettingsStore store(dir.path());
        EXPECT_EQ(store.getString("visitorName"), "phone");
        EXPECT_FALSE(store.contains("id"));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("\"id\""), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(".damaged-1"), std::string::npos) << log.lines[0];
        // The copy is the file as it was, owner-only; the file itself is
        // rewritten without the bad value at the next flush.
        EXPECT_EQ(readText(file + ".damaged-1"), text);
        EXPECT_EQ(modeOf(file + ".damaged-1"), 0600u);
        EXPECT_TRUE(store.flush());
        SettingsStore again(dir.path());
        EXPECT_EQ(again.getString("visitorName"), "phone");
        EXPECT_FALSE(again.contains("id"));
        // No value was set before the flush, yet it rewrote the file: had the bad entry still been
        // there, loading it again would have made a second copy.
        EXPECT_FALSE(fs::exists(file + ".damaged-2"));
    }
}

TEST(SettingsStore, SecondDamagedFileDoesNotReplaceTheFirstCopy) {
    testsupport::TempDir dir;
    const std::string file = dir / SettingsStore::kFileName;
    LogLines log;
    writeText(file, "first");
    SettingsStore store(dir.path());
    // The first load moved its file away, so this creates a new one under the old name. The reload
    // then has to find the next free number for its copy.
    writeText(file, "second");
    store.reload();
    EXPECT_EQ(readText(file + ".damaged-1"), "first");
    EXPECT_EQ(readText(file + ".damaged-2"), "second");
}

TEST(SettingsStore, SetDirectoryLoadsThatFolder) {
    testsupport::TempDir a, b;
    {
        SettingsStore writer(b.path());
        writer.setString("name", "bee");
        ASSERT_TRUE(writer.flush());
    }
    SettingsStore store(a.path());
    store.setString("name", "unflushed");
    store.setDirectory(b.path());
    EXPECT_EQ(store.directory(), b.path());
    // Both folders use the same key, so this shows that the value from the new folder replaces the
    // unflushed one in memory.
    EXPECT_EQ(store.getString("name"), "bee");
    EXPECT_EQ(store.filePath(), b / SettingsStore::kFileName);
}

TEST(SettingsStore, DefaultFolderFollowsXdgConfigHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. Further down,
    // oldXdg only tells whether the variable was set, so that it is restored or removed to match.
    const std::string saved = oldXdg ? oldXdg : "";
    const char* home = std::getenv("HOME");
    ::setenv("XDG_CONFIG_HOME", "/srv/cfg", 1);
    EXPECT_EQ(SettingsStore::defaultDirectory(), "/srv/cfg/kovi");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // ignored, as relative ones must be
    if (home && home[0] == '/') {
        EXPECT_EQ(SettingsStore::defaultDirectory(), std::string(home) + "/.config/kovi");
    }
    if (oldXdg) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

// The network thread saves trumpet messages while the main thread writes its own keys.
TEST(SettingsStore, ConcurrentWritersAndFlushesLoseNothing) {
    testsupport::TempDir dir;
    SettingsStore store(dir.path());
    constexpr int kThreads = 4;
    constexpr int kKeys = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < kKeys; ++i) {
                // The numbers do not overlap between threads: t * 50 + i runs from 0 to 199, so
                // each key has one writer and any gap is a lost write.
                const std::string key = "SystemMessage" + std::to_string(t * kKeys + i);
                const uint8_t record[4] = {static_cast<uint8_t>(t), static_cast<uint8_t>(i), 0, 0};
                store.setData(key, record, sizeof record);
                // This flushes at i = 9, 19, 29, 39 and 49. The last one follows the thread's
                // final key, so no flush is needed after the joins.
                if (i % 10 == 9) {
                    EXPECT_TRUE(store.flush());
                }
                EXPECT_EQ(store.getData(key).size(), sizeof record);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    SettingsStore again(dir.path());
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kKeys; ++i) {
            EXPECT_EQ(again.getData("SystemMessage" + std::to_string(t * kKeys + i)),
                      bytes({t, i, 0, 0}));
        }
    }
}

}  // namespace
