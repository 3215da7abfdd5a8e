// The trophy list: reading trophies documents through a real repository (good and bad ones),
// condition progress by value type and operator, and achievements told once to the listeners.

#include "engine/core/engine.h"
#include "engine/core/events.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "game/app/trophies.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using QEL::G_TROPHY;
using QEL::G_TROPHY_MANAGER;
using QEL::JS_TROPHY_CONDITION;
using Condition = JS_TROPHY_CONDITION;

// A temporary Resources folder with the group "fixture" and a real repository over it, which the
// engine's objects point at while the test runs.
class TrophyFiles : public ::testing::Test {
protected:
    // Names both the folder under the temporary root and the prefix of every resource name, so the
    // file "trophies.xml" is found as "fixture trophies.xml".
    static constexpr const char* kGroup = "fixture";

    void SetUp() override {
        // The process id and the running test's name go into the folder name, so concurrent runs
        // and different tests never share a folder.
        root_ = std::filesystem::temp_directory_path() /
                ("quelmar_trophies_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier, interrupted run left under the same name before the group
        // folder is made.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / kGroup);
        // The engine paths and repository pointer are process-wide, so both are saved here and put
        // back in TearDown for the tests that run after this one.
        savedPaths_ = QEL::enginePaths();
        QEL::enginePaths().resourcesFolder = root_.string() + "/";
        QEL::appSettings();  // made on first use, which clears the engine objects: before they are set
        savedRepository_ = QEL::gEngineObjects.repository;
        QEL::gEngineObjects.repository = &repository_;
    }

    // Undoes SetUp in reverse order. The error_code form of remove_all reports failure instead of
    // throwing, so a folder that cannot be deleted does not fail the test.
    void TearDown() override {
        QEL::gEngineObjects.repository = savedRepository_;
        QEL::enginePaths() = savedPaths_;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Binary mode writes the text byte for byte. An empty text still creates an empty file, which
    // the "empty file" case needs in order to differ from "missing file".
    void write(const std::string& file, const std::string& text) {
        std::ofstream(root_ / kGroup / file, std::ios::binary) << text;
    }
    // Every test writes its files before this call; load returning 1 is what the tests take as
    // success.
    void registerGroup() { ASSERT_EQ(repository_.load(kGroup), 1); }
    // For example, "trophies.xml" becomes "fixture trophies.xml", the form that find and load
    // take.
    static std::string resourceName(const std::string& file) { return std::string(kGroup) + " " + file; }

    std::filesystem::path root_;
    QEL::JS_ENGINE_PATHS savedPaths_;
    QEL::JC_REPOSITORY repository_;
    QEL::JC_REPOSITORY* savedRepository_ = nullptr;
};

// The first trophy names both pictures as attributes. The second names its closed picture through
// a child element carrying a size and a two-frame animation. The operators are XML-escaped:
// "&gt;=" reads as ">=" and "&lt;=" as "<=".
constexpr const char* kTwoTrophies = R"(<?xml version="1.0" encoding="utf-8"?>
<trophies>
  <trophy name="tr_stars_1" gc_id="com.example.stars1" desc="tr_stars_1_desc" bonus="150"
          image_open="fixture stars_open.png" image_close="fixture closed.png">
    <condition name="" value_type="uint" value="10" operator="&gt;="/>
  </trophy>
  <trophy name="m_tr_time" desc="m_tr_time_desc" image_open="fixture time.png">
    <image_close TEXTURE="fixture time_closed.png">
      <SIZE>64 48</SIZE>
      <ANIMATION grid="2 1" frames="2" fps="4"/>
    </image_close>
    <condition name="" value_type="float" value="60.5" operator="&lt;="/>
  </trophy>
</trophies>
)";

// ------------------------------------------------------------------------------------- loading

TEST_F(TrophyFiles, DocumentsLoadOrLeaveTheListEmpty) {
    // One document per case, with what loading it should give.
    struct Case {
        const char* what;
        std::optional<std::string> document;  // none: the file does not exist
        bool loaded;
        std::size_t trophies;
    };
    // These cases cover a missing file, broken XML, an empty file, a wrong root element and an
    // empty root. Each one must return false or give no trophies, and none may leave a partial
    // list.
    const Case cases[] = {
        {"two trophies", std::string(kTwoTrophies), true, 2},
        {"missing file", std::nullopt, false, 0},
        {"not XML", std::string("<trophies><trophy name=\"a\"></trophies"), false, 0},
        {"empty file", std::string(""), false, 0},
        {"another root", std::string("<achievements><trophy name=\"a\"/></achievements>"), false, 0},
        {"no trophies", std::string("<trophies/>"), true, 0},
        // Every child element is one trophy, whatever its name; text between them is not.
        {"children of any name", std::string("<trophies>text<a/><!-- note --><b name=\"x\"/></trophies>"), true, 2},
    };
    // All files are written first and the group is registered once, so every case is looked up in
    // the same repository.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The file name comes from the case index, so every case has its own file. A case without
        // a document writes nothing under its name.
        const std::string file = "trophies_" + std::to_string(i) + ".xml";
        if (c.document) {
            write(file, *c.document);
        }
    }
    registerGroup();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string file = "trophies_" + std::to_string(i) + ".xml";
        // A fresh manager for each case, so trophy counts never carry over from the case before.
        G_TROPHY_MANAGER trophies;
        EXPECT_EQ(trophies.load(resourceName(file)), c.loaded) << c.what;
        EXPECT_EQ(trophies.trophies().size(), c.trophies) << c.what;
        // The document is given back: nobody holds it afterwards.
        if (const QEL::JS_RESOURCE* resource = repository_.find(resourceName(file))) {
            EXPECT_EQ(resource->useCount, 0) << c.what;
        }
    }
}

// Three ways to fail before any document is read: an empty name, no repository, and an empty XML
// node.
TEST_F(TrophyFiles, WithoutRepositoryOrNameNothingLoads) {
    write("trophies.xml", kTwoTrophies);
    registerGroup();
    G_TROPHY_MANAGER trophies;
    EXPECT_FALSE(trophies.load(""));
    // The file exists and is registered, but with the engine's repository cleared it cannot be
    // reached. TearDown restores the saved pointer.
    QEL::gEngineObjects.repository = nullptr;
    EXPECT_FALSE(trophies.load(resourceName("trophies.xml")));
    EXPECT_TRUE(trophies.trophies().empty());
    EXPECT_FALSE(trophies.parse(pugi::xml_node()));
}

TEST_F(TrophyFiles, TrophyFieldsAndPicturesAreRead) {
    write("trophies.xml", kTwoTrophies);
    registerGroup();
    G_TROPHY_MANAGER trophies;
    ASSERT_TRUE(trophies.load(resourceName("trophies.xml")));
    ASSERT_EQ(trophies.trophies().size(), 2u);

    // Trophies are kept in document order.
    const G_TROPHY& stars = *trophies.trophies()[0];
    EXPECT_EQ(stars.name, "tr_stars_1");
    EXPECT_EQ(stars.gcId, "com.example.stars1");
    EXPECT_EQ(stars.description, "tr_stars_1_desc");
    EXPECT_EQ(stars.bonus, 150);
    // A newly loaded trophy always starts open, whatever its conditions.
    EXPECT_FALSE(stars.achieved);
    EXPECT_EQ(stars.openPicture.textureName(), "fixture stars_open.png");
    EXPECT_EQ(stars.closedPicture.textureName(), "fixture closed.png");
    ASSERT_EQ(stars.conditions.size(), 1u);
    EXPECT_EQ(stars.conditions[0].name, "");
    EXPECT_EQ(stars.conditions[0].valueType, Condition::typeUint);
    EXPECT_EQ(stars.conditions[0].uintValue, 10u);
    EXPECT_EQ(stars.conditions[0].op, Condition::opGreaterEqual);

    // The picture element comes after the attributes: its texture and animation win.
    const G_TROPHY& time = *trophies.trophies()[1];
    // With no gc_id or bonus attribute, the trophy reads them as an empty string and 0.
    EXPECT_EQ(time.gcId, "");
    EXPECT_EQ(time.bonus, 0);
    EXPECT_EQ(time.openPicture.textureName(), "fixture time.png");
    EXPECT_EQ(time.closedPicture.textureName(), "fixture time_closed.png");
    // The grid "2 1" gives two columns; frames and fps are taken as written.
    EXPECT_EQ(time.closedPicture.columns(), 2);
    EXPECT_EQ(time.closedPicture.frameCount(), 2);
    EXPECT_FLOAT_EQ(time.closedPicture.fps, 4.0f);
    ASSERT_EQ(time.conditions.size(), 1u);
    EXPECT_EQ(time.conditions[0].valueType, Condition::typeFloat);
    EXPECT_FLOAT_EQ(time.conditions[0].floatValue, 60.5f);
    EXPECT_EQ(time.conditions[0].op, Condition::opLessEqual);

    // find returns the stored trophy itself. It needs an exact, case-sensitive match, so a prefix
    // or another case gives nullptr.
    EXPECT_EQ(trophies.find("m_tr_time"), &time);
    EXPECT_EQ(trophies.find("m_tr_tim"), nullptr);
    EXPECT_EQ(trophies.find("M_TR_TIME"), nullptr);

    // After deleteAll the list is empty, and pointers from find no longer refer to anything held.
    trophies.deleteAll();
    EXPECT_TRUE(trophies.trophies().empty());
}

// One trophy with elements before, among and after its conditions, to show which of them become
// conditions.
TEST(TrophyConditions, ConditionElementsAreReadByTheirValueType) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(
      <trophy name="t" bonus="-25">
        <before name="skipped" value_type="int" value="1" operator="&gt;"/>
        <condition name="a" value_type="bool" value="Yes" operator="=="/>
        <condition name="b" value_type="bool" value="no" operator="!="/>
        <condition name="c" value_type="int" value="-7" operator="&lt;"/>
        <condition name="d" value_type="uint" value="4000000000" operator="&gt;"/>
        <condition name="e" value_type="double" value="t" operator="=&gt;"/>
        <condition name="f" value_type="float" operator="&gt;"/>
        <condition name="g" value="1" operator="&gt;"/>
        <condition name="h" value_type="int" value="1"/>
        <after name="i" value_type="float" value="2.5" operator="&gt;"/>
      </trophy>)"));
    G_TROPHY trophy;
    // Odd or incomplete elements do not make load fail.
    EXPECT_TRUE(trophy.load(document.child("trophy")));
    // The bonus is read as a signed number.
    EXPECT_EQ(trophy.bonus, -25);
    // Of the nine elements from the first condition on, "f" (no value), "g" (no value_type) and
    // "h" (no operator) are not kept. That leaves a to e, then i.
    ASSERT_EQ(trophy.conditions.size(), 6u);

    const Condition& a = trophy.conditions[0];
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.valueType, Condition::typeBool);
    // "Yes", and "t" further down, read as true; "no" reads as false.
    EXPECT_TRUE(a.boolValue);
    EXPECT_EQ(a.op, Condition::opEqual);
    EXPECT_FALSE(trophy.conditions[1].boolValue);
    EXPECT_EQ(trophy.conditions[1].op, Condition::opNotEqual);
    EXPECT_EQ(trophy.conditions[2].intValue, -7);
    EXPECT_EQ(trophy.conditions[2].op, Condition::opLess);
    // 4000000000 is above the largest signed 32-bit value, so it can only be held in the unsigned
    // form.
    EXPECT_EQ(trophy.conditions[3].uintValue, 4000000000u);
    EXPECT_EQ(trophy.conditions[3].intValue, 0);  // only the named form is set
    EXPECT_EQ(trophy.conditions[3].op, Condition::opGreater);
    // An unknown value type reads as "bool", an unknown operator as ">=".
    EXPECT_EQ(trophy.conditions[4].valueType, Condition::typeBool);
    // The value "t" is read in the bool form that the unknown type fell back to.
    EXPECT_TRUE(trophy.conditions[4].boolValue);
    EXPECT_EQ(trophy.conditions[4].op, Condition::opGreaterEqual);
    // Any element after the first condition counts.
    EXPECT_EQ(trophy.conditions[5].name, "i");
    EXPECT_FLOAT_EQ(trophy.conditions[5].floatValue, 2.5f);
}

// Type names map to 0 to 3 in the order bool, float, int, uint. Matching is exact, so "Int" and ""
// fall back to bool (0).
TEST(TrophyConditions, NamesOfTypesAndOperators) {
    EXPECT_EQ(Condition::valueTypeFromName("bool"), 0);
    EXPECT_EQ(Condition::valueTypeFromName("float"), 1);
    EXPECT_EQ(Condition::valueTypeFromName("int"), 2);
    EXPECT_EQ(Condition::valueTypeFromName("uint"), 3);
    EXPECT_EQ(Condition::valueTypeFromName("Int"), 0);
    EXPECT_EQ(Condition::valueTypeFromName(""), 0);
    // Each operator's number is its place in this list: ">" is 0 and "<=" is 5.
    const char* operators[] = {">", "<", "==", "!=", ">=", "<="};
    for (std::int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Condition::operatorFromName(operators[i]), i) << operators[i];
    }
    // Anything else falls back to ">=", even near misses such as a trailing space or the reversed
    // "=>".
    for (const char* other : {"", "=", "=>", "> ", "gt", "<>"}) {
        EXPECT_EQ(Condition::operatorFromName(other), Condition::opGreaterEqual) << other;
    }
}

// ------------------------------------------------------------------------------------ progress

// A condition named "v" of the type and operator with the target given as text.
Condition condition(const char* type, const char* op, const char* target) {
    // valueType is set before setValueText, which reads the text in that type's form.
    Condition c;
    c.name = "v";
    c.valueType = Condition::valueTypeFromName(type);
    c.op = Condition::operatorFromName(op);
    c.setValueText(target);
    return c;
}

// An event named "v" whose value (text) is read in the type's form.
Condition event(const char* type, const char* value) { return condition(type, ">=", value); }

// The expected progress when a float value is divided by a zero target.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each case builds a target and an event of the same type, then checks the progress the event
// gives.
TEST(TrophyConditions, ProgressByTypeAndOperator) {
    struct Case {
        const char* type;
        const char* op;
        const char* target;
        const char* value;
        double progress;
    };
    // Worked example: int ">=" 10 with 25 gives 25 / 10 = 2.5, truncated to 2; with -25 under "=="
    // it gives -2. -2147483648 / -1 is one more than int32 can hold, yet the exact 2147483648
    // comes back.
    const Case cases[] = {
        // The ratio operators: an integer quotient, truncated toward zero.
        {"int", ">=", "10", "9", 0.0},
        {"int", ">=", "10", "10", 1.0},
        {"int", ">=", "10", "25", 2.0},
        {"int", "==", "10", "25", 2.0},  // "==" is a ratio too
        {"int", "==", "10", "-25", -2.0},
        {"int", ">=", "-10", "-25", 2.0},
        {"int", ">=", "-1", "-2147483648", 2147483648.0},  // no overflow
        {"uint", ">=", "3", "8", 2.0},
        {"uint", "==", "3", "2", 0.0},
        {"float", ">=", "1", "0.5", 0.5},
        {"float", ">=", "1", "1.0", 1.0},
        {"float", "==", "4", "5", 1.25},
        {"bool", "==", "true", "yes", 1.0},
        {"bool", ">=", "true", "0", 0.0},
        {"bool", ">=", "false", "false", 1.0},
        // The comparing operators give 1 or 0.
        {"int", ">", "10", "10", 0.0},
        {"int", ">", "10", "11", 1.0},
        {"int", "<", "10", "9", 1.0},
        {"int", "<", "10", "10", 0.0},
        {"int", "<=", "10", "10", 1.0},
        {"int", "!=", "10", "10", 0.0},
        {"int", "!=", "10", "-10", 1.0},
        {"uint", "<", "5", "4", 1.0},
        {"float", "<=", "60", "59.5", 1.0},
        {"float", "<", "60", "60", 0.0},
        {"float", ">", "0.25", "0.5", 1.0},
        {"bool", ">", "false", "true", 1.0},
        {"bool", "<", "false", "true", 0.0},
        {"bool", "!=", "true", "false", 1.0},
        {"bool", "<=", "true", "true", 1.0},
        // A zero integer target has no ratio: it reads as ">= 0".
        {"int", ">=", "0", "0", 1.0},
        {"int", "==", "0", "5", 1.0},
        {"int", ">=", "0", "-1", 0.0},
        {"uint", ">=", "0", "0", 1.0},
        // A zero float target gives what the quotient gives; 0 / 0 meets nothing.
        {"float", ">=", "0", "0.5", kInfinity},
        {"float", ">=", "0", "-0.5", -kInfinity},
        {"float", "==", "0", "0", 0.0},
    };
    // The expected values are compared as doubles, so a ratio that is not truncated, like 1.25,
    // must come out exactly.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(condition(c.type, c.op, c.target).progress(event(c.type, c.value)), c.progress)
            << c.type << " " << c.value << " " << c.op << " " << c.target;
    }
}

// NaN as the value, or as the target, gives 0 for all six operators. That includes "!=", where a
// plain IEEE comparison with NaN is true.
TEST(TrophyConditions, NotANumberMeetsNoFloatCondition) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const char* op : {">", "<", "==", "!=", ">=", "<="}) {
        const Condition target = condition("float", op, "1");
        EXPECT_EQ(target.progress(Condition::withFloat("v", nan)), 0.0) << op;
        Condition nanTarget = target;
        nanTarget.floatValue = nan;
        EXPECT_EQ(nanTarget.progress(Condition::withFloat("v", 1.0f)), 0.0) << op;
    }
}

// The event's name must equal the condition's exactly. For "v", 100 against a target of 10 gives
// 100 / 10 = 10; "w", "" and "V" each give 0.
TEST(TrophyConditions, AnotherNameGivesNoProgress) {
    const Condition target = condition("int", ">=", "10");
    EXPECT_EQ(target.progress(Condition::withInt("v", 100)), 10.0);
    EXPECT_EQ(target.progress(Condition::withInt("w", 100)), 0.0);
    EXPECT_EQ(target.progress(Condition::withInt("", 100)), 0.0);
    EXPECT_EQ(target.progress(Condition::withInt("V", 100)), 0.0);
}

// -------------------------------------------------------------------------------- achievements

// A listener that records the trophies it hears of.
struct TrophyListener : QEL::gListener {
    // Registers onAchieved for the trophy-achieved event on whatever manager this listener is
    // added to.
    TrophyListener() {
        addHandler(QEL::kEventTrophyAchieved,
                   Closure<QEL::TrophyAchievedSignature>::member<&TrophyListener::onAchieved>(this));
    }
    void onAchieved(G_TROPHY* trophy) {
        heard.push_back(trophy);
        // The flag is set before the listeners hear of it.
        achievedWhenHeard.push_back(trophy->achieved);
    }
    // The trophies in the order the news reached this listener.
    std::vector<G_TROPHY*> heard;
    std::vector<bool> achievedWhenHeard;
};

// Trophies parsed straight from an XML node, with no repository, and a manager that tells events_
// of each achievement.
class TrophyAchievements : public ::testing::Test {
protected:
    void SetUp() override {
        // "none" has no condition and "two" has two; both exist to show that only trophies with
        // exactly one condition can be won. "odd_operator" uses "=>", which reads as ">=".
        ASSERT_TRUE(document_.load_string(R"(
          <trophies>
            <trophy name="tr_stars_3" bonus="500">
              <condition value_type="int" value="10" operator="&gt;="/>
            </trophy>
            <trophy name="tr_stars_eq">
              <condition value_type="int" value="10" operator="=="/>
            </trophy>
            <trophy name="m_tr_time">
              <condition value_type="float" value="1" operator="&gt;="/>
            </trophy>
            <trophy name="odd_operator">
              <condition value_type="int" value="10" operator="=&gt;"/>
            </trophy>
            <trophy name="named">
              <condition name="hint_use" value_type="uint" value="3" operator="&gt;="/>
            </trophy>
            <trophy name="none"/>
            <trophy name="two">
              <condition value_type="int" value="1" operator="&gt;="/>
              <condition value_type="int" value="1" operator="&gt;="/>
            </trophy>
            <trophy name="tr_complete_tutorial">
              <condition value_type="bool" value="true" operator="=="/>
            </trophy>
          </trophies>)"));
        // Parsing the root node directly skips the repository and file lookup altogether.
        ASSERT_TRUE(trophies_.parse(document_.child("trophies")));
        // The listener is added after parsing, so it hears only achievements from updates.
        events_.addListener(&listener_);
    }

    // True only for the update that achieves the trophy; every later update returns false.
    bool send(const std::string& trophy, const Condition& event) { return trophies_.update(trophy, event); }

    pugi::xml_document document_;
    QEL::gEventManager events_;
    G_TROPHY_MANAGER trophies_{&events_};
    TrophyListener listener_;
};

TEST_F(TrophyAchievements, AchievedOnceWhenTheTargetIsReached) {
    G_TROPHY* stars = trophies_.find("tr_stars_3");
    ASSERT_NE(stars, nullptr);
    // 9 / 10 truncates to 0, so the trophy stays open.
    EXPECT_FALSE(send("tr_stars_3", Condition::withInt("", 9)));
    EXPECT_FALSE(stars->achieved);
    EXPECT_TRUE(listener_.heard.empty());

    // 10 / 10 = 1 reaches the target.
    EXPECT_TRUE(send("tr_stars_3", Condition::withInt("", 10)));
    EXPECT_TRUE(stars->achieved);
    ASSERT_EQ(listener_.heard, std::vector<G_TROPHY*>{stars});
    EXPECT_EQ(listener_.achievedWhenHeard, std::vector<bool>{true});

    // Already achieved: nothing more, whatever comes.
    EXPECT_FALSE(send("tr_stars_3", Condition::withInt("", 11)));
    // Even a value that would not meet the target leaves an achieved trophy achieved.
    EXPECT_FALSE(send("tr_stars_3", Condition::withInt("", 0)));
    EXPECT_TRUE(stars->achieved);
    EXPECT_EQ(listener_.heard.size(), 1u);
}

TEST_F(TrophyAchievements, EachTrophyAchievedByItsOwnTarget) {
    struct Case {
        const char* trophy;
        Condition below;  // leaves it open
        Condition met;    // achieves it
    };
    const Case cases[] = {
        {"tr_stars_eq", Condition::withInt("", 9), Condition::withInt("", 25)},  // quotient 2
        {"m_tr_time", Condition::withFloat("", 0.5f), Condition::withFloat("", 1.0f)},
        {"odd_operator", Condition::withInt("", 9), Condition::withInt("", 10)},  // read as ">="
        {"named", Condition::withUint("", 5), Condition::withUint("hint_use", 3)},  // the name must match
        {"tr_complete_tutorial", Condition::withBool("", false), Condition::withBool("", true)},
    };
    for (const Case& c : cases) {
        G_TROPHY* trophy = trophies_.find(c.trophy);
        ASSERT_NE(trophy, nullptr) << c.trophy;
        EXPECT_FALSE(send(c.trophy, c.below)) << c.trophy;
        EXPECT_FALSE(trophy->achieved) << c.trophy;
        EXPECT_TRUE(send(c.trophy, c.met)) << c.trophy;
        // Sending the same winning value again returns false, since the trophy is already
        // achieved.
        EXPECT_FALSE(send(c.trophy, c.met)) << c.trophy;
        EXPECT_TRUE(trophy->achieved) << c.trophy;
    }
    // Exactly one notice per case, in the order the cases were won.
    ASSERT_EQ(listener_.heard.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(listener_.heard[i]->name, cases[i].trophy);
    }
}

// With the int ">=" 1 conditions of "two", even 100 would give progress 100; the trophy stays open
// only because it has two conditions.
TEST_F(TrophyAchievements, TrophiesWithoutExactlyOneConditionAreNeverAchieved) {
    for (const char* name : {"none", "two"}) {
        for (const std::int32_t value : {0, 1, 100}) {
            EXPECT_FALSE(send(name, Condition::withInt("", value))) << name;
        }
        EXPECT_FALSE(trophies_.find(name)->achieved) << name;
    }
    // An unknown trophy name returns false and tells nobody.
    EXPECT_FALSE(send("no_such_trophy", Condition::withInt("", 100)));
    EXPECT_TRUE(listener_.heard.empty());
}

TEST_F(TrophyAchievements, WithoutDispatcherTheTrophyIsStillAchieved) {
    // With no manager set, achievement still happens; only the notice is skipped.
    trophies_.setEventManager(nullptr);
    EXPECT_TRUE(send("tr_stars_3", Condition::withInt("", 10)));
    EXPECT_TRUE(trophies_.find("tr_stars_3")->achieved);
    EXPECT_TRUE(listener_.heard.empty());
    // Called directly with no manager; the test checks only that it returns.
    G_TROPHY_MANAGER::notifyAchieved(nullptr, trophies_.find("tr_stars_3"));
}

TEST_F(TrophyAchievements, ListenersAddedDuringTheNewsHearTheNextOne) {
    // A listener that, hearing of a trophy, brings in another listener and leaves.
    TrophyListener late;
    // Hearing of a trophy, Host adds late and removes itself while the manager is still
    // dispatching.
    struct Host : QEL::gListener {
        QEL::gEventManager* events = nullptr;
        TrophyListener* late = nullptr;
        int calls = 0;
        Host() {
            addHandler(QEL::kEventTrophyAchieved, Closure<QEL::TrophyAchievedSignature>::member<&Host::on>(this));
        }
        void on(G_TROPHY*) {
            ++calls;
            events->addListener(late);
            events->removeListener(this);
        }
    } host;
    host.events = &events_;
    host.late = &late;
    events_.addListener(&host);

    // late was added during this dispatch, so it does not hear the news that was being sent at
    // that moment.
    EXPECT_TRUE(send("tr_stars_3", Condition::withInt("", 10)));
    EXPECT_EQ(host.calls, 1);
    EXPECT_TRUE(late.heard.empty());
    // The dispatch has finished, and the additions and removals made during it are in effect.
    EXPECT_FALSE(events_.isDispatching());

    // Host is gone now, so its count stays at 1; late hears this one, and listener_ has heard
    // both.
    EXPECT_TRUE(send("m_tr_time", Condition::withFloat("", 2.0f)));
    EXPECT_EQ(host.calls, 1);
    ASSERT_EQ(late.heard.size(), 1u);
    EXPECT_EQ(late.heard[0]->name, "m_tr_time");
    EXPECT_EQ(listener_.heard.size(), 2u);
}

}  // namespace
