/*
 * Tests reading and writing of property list files and the lenient access to their values. The
 * fixture writes XML into a temporary folder, the dictionary loads it by bare name through the
 * search paths, and the tests then check both the values and the number of log lines. Failures do
 * not throw here: a bad file gives an empty dictionary and a failed lookup gives an empty or none
 * value, so the log is what tells a failure from real empty content. The last test needs no files
 * and covers conversions between value types.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/Dictionary.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

using eng::Dictionary;
using eng::PlistArray;
using eng::PlistDict;
using eng::PlistValue;

// Assets in a temporary folder that is the only search path; logs collected.
class DictionaryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The search paths belong to the process-wide FileUtils, so the old ones are kept and put
        // back in TearDown for the tests that follow.
        saved_ = eng::FileUtils::instance().searchPaths();
        eng::FileUtils::instance().setSearchPaths({dir_.path()});
        eng::setLogSink([this](eng::LogLevel, const std::string&, const std::string& text) {
            logs_.push_back(text);
        });
    }
    void TearDown() override {
        // The sink points at this fixture's logs_, so it must be gone before the fixture is
        // destroyed.
        eng::setLogSink({});
        eng::FileUtils::instance().setSearchPaths(saved_);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    testsupport::TempDir dir_;
    std::vector<std::string> saved_;
    std::vector<std::string> logs_;
};

// Holds one sample of each kind of value, plus awkward ones: text that is a single blank, an empty
// element, entities next to a CDATA section, a comment between entries and a key with spaces and
// brackets.
const char* kStrings = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist SYSTEM "plist.dtd">
<plist version="1.0">
<dict>
	<key>Disconect</key>
	<string>网络断开，请重新连接</string>
	<key>tenThousand</key><string>万</string>
	<key>blank</key><string> </string>
	<key>empty</key><string/>
	<key>escaped</key><string>a &lt;b&gt; &amp; <![CDATA[<c>]]></string>
	<key>count</key><integer>-42</integer>
	<key>big</key><integer>9223372036854775807</integer>
	<key>scale</key><real>0.5</real>
	<key>on</key><true/>
	<key>off</key><false/>
	<!-- a comment between entries is fine -->
	<key>frames</key>
	<dict>
		<key>man (1).png</key>
		<dict>
			<key>frame</key><string>{{0,0},{40,40}}</string>
			<key>rotated</key><false/>
			<key>offsets</key><array><integer>1</integer><real>2.25</real><array/></array>
		</dict>
	</dict>
</dict>
</plist>
)";

TEST_F(DictionaryFiles, NestedValuesParse) {
    write("strings.xml", kStrings);
    const Dictionary d = Dictionary::createWithContentsOfFile("strings.xml");
    EXPECT_EQ(d.valueForKey("Disconect"), "网络断开，请重新连接");
    EXPECT_EQ(d.valueForKey("tenThousand"), "万");
    EXPECT_EQ(d.valueForKey("blank"), " ");
    EXPECT_EQ(d.valueForKey("empty"), "");
    // The decoded entities and the CDATA section are joined into one text: "a <b> & " followed by
    // "<c>".
    EXPECT_EQ(d.valueForKey("escaped"), "a <b> & <c>");
    EXPECT_EQ(d.objectForKey("count").asInt(), -42);
    EXPECT_EQ(d.valueForKey("count"), "-42");
    // This is the largest 64-bit integer. Read by way of a double it would be rounded to 2^63 and
    // no longer fit.
    EXPECT_EQ(d.objectForKey("big").asInt(), INT64_MAX);
    EXPECT_EQ(d.objectForKey("scale").asDouble(), 0.5);
    EXPECT_TRUE(d.objectForKey("on").asBool());
    // The type is checked as well, because a missing key would also read as false.
    EXPECT_EQ(d.objectForKey("off").type(), PlistValue::Type::Boolean);
    EXPECT_FALSE(d.objectForKey("off").asBool());

    const PlistValue& frame = d.objectForKey("frames")["man (1).png"];
    EXPECT_EQ(frame["frame"].asString(), "{{0,0},{40,40}}");
    EXPECT_EQ(frame["rotated"].type(), PlistValue::Type::Boolean);
    const PlistValue& offsets = frame["offsets"];
    ASSERT_EQ(offsets.asArray().size(), 3u);
    EXPECT_EQ(offsets[0].asInt(), 1);
    EXPECT_EQ(offsets[1].asDouble(), 2.25);
    EXPECT_EQ(offsets[2].type(), PlistValue::Type::Array);
    EXPECT_TRUE(offsets[2].asArray().empty());
    // Lookups that miss inside a value give the none value and do not crash.
    EXPECT_TRUE(offsets[7].isNone());
    EXPECT_TRUE(frame["nope"]["deeper"][3].isNone());
    // Missing an index or key inside a value is silent; the next test shows that misses on the
    // Dictionary itself are logged.
    EXPECT_TRUE(logs_.empty());
}

TEST_F(DictionaryFiles, MissingFileOrKeyGivesEmptyAndOneLogLine) {
    const Dictionary missing = Dictionary::createWithContentsOfFile("fonts/strings.xml");
    EXPECT_TRUE(missing.empty());
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("fonts/strings.xml"), std::string::npos);

    logs_.clear();
    EXPECT_EQ(missing.valueForKey("Disconect"), "");
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("Disconect"), std::string::npos);
    // The dictionary remembers the name of the file it was asked for, even though that file was
    // not found, so the log line can point to it.
    EXPECT_NE(logs_[0].find("fonts/strings.xml"), std::string::npos);

    write("strings.xml", kStrings);
    const Dictionary d = Dictionary::createWithContentsOfFile("strings.xml");
    logs_.clear();
    EXPECT_TRUE(d.objectForKey("absent").isNone());
    EXPECT_EQ(d.valueForKey("frames"), "");  // a dictionary is no text
    // One line is for the absent key and one for asking a dictionary for its text. containsKey,
    // called next, is a plain question and adds none.
    EXPECT_EQ(logs_.size(), 2u);
    EXPECT_FALSE(d.containsKey("absent"));
    EXPECT_EQ(logs_.size(), 2u);
}

TEST_F(DictionaryFiles, MalformedFilesGiveAnEmptyDictionary) {
    // One bad entry spoils the whole file here; the sound part is not kept. The cases include a
    // key without a value, a value without a key, an integer beyond 64 bits and a top level that
    // is not a dictionary.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key><string>open",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><dict><key>n</key><integer>12x</integer></dict></plist>",
        "<plist><dict><key>n</key><integer>99999999999999999999</integer></dict></plist>",
        "<plist><dict><key>r</key><real>half</real></dict></plist>",
        "<plist><dict><key>d</key><blob>AA==</blob></dict></plist>",
        "<plist><array><string>top is no dict</string></array></plist>",
        "<plist></plist>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        logs_.clear();
        write("bad.xml", text);
        const Dictionary d = Dictionary::createWithContentsOfFile("bad.xml");
        EXPECT_TRUE(d.empty());
        EXPECT_EQ(logs_.size(), 1u);
    }
}

TEST_F(DictionaryFiles, DeepNestingIsRefusedNotOverflowed) {
    std::string deep = "<plist>";
    for (int i = 0; i < 5000; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i < 5000; ++i) {
        deep += "</array>";
    }
    deep += "</plist>";
    std::string error;
    // The nesting is well formed, so the parser must stop at a depth limit of its own. Without
    // one, recursion over 5000 levels could use up the stack.
    EXPECT_FALSE(eng::parsePlist(deep, &error));
    EXPECT_NE(error.find("deeper"), std::string::npos);
}

TEST_F(DictionaryFiles, WrittenPlistReadsBackTheSame) {
    PlistDict frames;
    frames["man (1).png"] = PlistDict{{"frame", "{{0,0},{40,40}}"}, {"rotated", false}};
    Dictionary d;
    d.setObject(PlistValue("余额 < 0 & \"引号\""), "text");
    d.setObject(PlistValue(" padded "), "padded");
    d.setObject(PlistValue(""), "empty");
    // This is -(2^53 + 1), the first whole number below zero that a double cannot hold, so
    // integers must not pass through a double on the way out or back.
    d.setObject(PlistValue(int64_t{-9007199254740993}), "int");
    d.setObject(PlistValue(0.1), "real");
    d.setObject(PlistValue(1e300), "huge");
    d.setObject(PlistValue(true), "flag");
    d.setObject(PlistValue(PlistArray{1, "two", PlistArray{}, PlistDict{}}), "list");
    d.setObject(PlistValue(frames), "frames");
    ASSERT_TRUE(d.writeToFile(dir_ / "out.plist"));

    // The file was written by full path and is found again by bare name, because its folder is the
    // search path.
    const Dictionary back = Dictionary::createWithContentsOfFile("out.plist");
    EXPECT_EQ(back.entries(), d.entries());
    EXPECT_TRUE(logs_.empty());

    EXPECT_FALSE(d.writeToFile(dir_ / "no/such/folder/out.plist"));
    EXPECT_EQ(logs_.size(), 1u);
}

TEST(PlistValue, ConversionsNeverFail) {
    EXPECT_EQ(PlistValue("123").asInt(), 123);
    EXPECT_EQ(PlistValue(" 7 ").asInt(), 7);
    EXPECT_EQ(PlistValue("2.9").asInt(), 2);
    EXPECT_EQ(PlistValue("abc").asInt(), 0);
    EXPECT_EQ(PlistValue(1e300).asInt(), 0);  // does not fit: no undefined cast
    // The fraction is cut towards zero, so -3.7 gives -3 and not -4, just as the text "2.9" gives
    // 2 above.
    EXPECT_EQ(PlistValue(-3.7).asInt(), -3);
    EXPECT_EQ(PlistValue("0.25").asDouble(), 0.25);
    EXPECT_EQ(PlistValue(2.5).asString(), "2.5");
    EXPECT_EQ(PlistValue(true).asString(), "true");
    EXPECT_TRUE(PlistValue("true").asBool());
    EXPECT_TRUE(PlistValue("1").asBool());
    EXPECT_FALSE(PlistValue("0").asBool());
    EXPECT_FALSE(PlistValue().asBool());
    EXPECT_EQ(PlistValue(PlistArray{1}).asString(), "");
    EXPECT_TRUE(PlistValue(5).asDict().empty());
    EXPECT_TRUE(PlistValue("x")["k"].isNone());
}

}  // namespace
