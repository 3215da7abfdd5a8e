/*
 * Tests how JCPlayerManager keeps gcPlayer profiles in players.xml and reads them back. The tests
 * cover the exact XML form, selection and delegate calls, lenient and range-held reading of
 * hand-edited files, damaged, unreadable, foreign or newer files set aside as .corrupt or .newer,
 * the .bak copy of the last good save, refused saves, and a profile's binary form. Fixture tests
 * use SaveFolderTest's manager, delegate, clock, folder and notice recorder. Files are written
 * with writePlayers or writeBackup, read through load or loadPlayers, and checked with contents. A
 * save is refused until the manager counts the file as read, so tests that save without loading
 * first call markPlayersRead.
 */
#include "profile_fixture.h"

#include "engine/core/text.h"
#include "engine/os/files.h"
#include "support/disk_full.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fixture::SaveFolderTest;

// A game profile with something in every part of the file.
std::unique_ptr<gcPlayer> fullProfile(const gcWallClock& clock, const std::wstring& name) {
    // The profile uses the given clock, which stamps the two lost lives below; tests compare those
    // stamps with clock.now.
    auto player = std::make_unique<gcPlayer>(clock);
    player->setName(name);
    player->setSoundVolume(0.8f);
    player->setMusicVolume(0.25f);
    player->setPassedTutorial(true);
    player->setGameCursor(false);
    player->setInappBought(true);
    player->setItem("life", 5);
    player->setItem("error", 3);
    // One level entry and one pack entry make the saved file carry "levels" and "packs", which a
    // profile without progress leaves out.
    JCPropertyMap level;
    level.setBool("is_open", true);
    level.setInt("stars", 3);
    level.setFloat("time", 61.5f);
    player->setLevelProgress("pack01.001", level);
    JCPropertyMap pack;
    pack.setBool("is_lock", false);
    player->setPackProgress("pack01", pack);
    // Both statistics differ from their defaults (money 0, level_time_min 9999), so a round trip
    // shows they are written and read.
    player->statistic().setInt("money", 120);
    player->statistic().setFloat("level_time_min", 42.25f);
    player->health().setRefillPeriod(600);
    // Five lives with two spent leave 3, refilling, with countdown 600 and loss times clock.now
    // and clock.now + 600. The second missing life waits behind the first.
    player->health().setLives(5);
    player->health().spendLife();
    player->health().spendLife();
    return player;
}

using ManagerTest = SaveFolderTest;
using PlayersFileTest = SaveFolderTest;

// Names are matched exactly, so "Ann" and "ann" are two profiles. The delegate hears only
// successful selections, never removals or failed attempts.
TEST_F(ManagerTest, SelectFindAndRemoveWorkByExactNameAndOnlySelectionTellsTheDelegate) {
    for (const wchar_t* name : {L"Ann", L"Bob", L"ann"}) {
        auto player = std::make_unique<gcPlayer>(clock);
        player->setName(name);
        manager.addPlayer(std::move(player));
    }
    // The lowercase name finds the third profile, not "Ann": lookup is case-sensitive, and neither
    // a prefix nor a trailing space matches.
    EXPECT_EQ(manager.findByName(L"ann"), manager.players()[2].get());
    EXPECT_EQ(manager.findByName(L"An"), nullptr);
    EXPECT_EQ(manager.findByName(L"Ann "), nullptr);
    EXPECT_EQ(manager.playerNames(), (std::vector<std::wstring>{L"Ann", L"Bob", L"ann"}));
    // Adding profiles selects none of them.
    EXPECT_EQ(manager.current(), nullptr);

    // A missing name and a null player are both refused without a delegate call.
    EXPECT_FALSE(manager.selectByName(L"Carl"));
    EXPECT_FALSE(manager.selectPlayer(nullptr));
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_TRUE(manager.selectByName(L"Bob"));
    EXPECT_TRUE(manager.selectPlayer(manager.players()[0].get()));
    // Each successful selection adds one "changed:<name>" entry, in call order.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"changed:Bob", "changed:Ann"}));

    // Removing another profile keeps the current one; removing the current one leaves none, quietly.
    EXPECT_TRUE(manager.removePlayer(L"ann"));
    // After "ann" at index 2 is removed, "Ann" is still index 0 and still current.
    EXPECT_EQ(manager.current(), manager.players()[0].get());
    EXPECT_FALSE(manager.removePlayer(L"Carl"));
    // Removing the current profile clears current() without telling the delegate, so the call
    // count stays at the two selections.
    EXPECT_TRUE(manager.removePlayer(L"Ann"));
    EXPECT_EQ(manager.current(), nullptr);
    EXPECT_EQ(manager.playerNames(), (std::vector<std::wstring>{L"Bob"}));
    EXPECT_EQ(delegate.calls.size(), 2u);

    manager.selectByName(L"Bob");
    // clear() drops every profile and the selection, even while one is selected.
    manager.clear();
    EXPECT_TRUE(manager.empty());
    EXPECT_EQ(manager.current(), nullptr);
}

TEST_F(PlayersFileTest, TheFileHoldsEveryProfileInItsExactForm) {
    // Without this the save would be refused, since the file was never read.
    manager.markPlayersRead();
    auto plain = std::make_unique<gcPlayer>(clock);
    plain->setName(L"Ann");
    plain->setSoundVolume(0.8f);
    plain->setItem("error", 3);
    manager.addPlayer(std::move(plain));
    manager.selectByName(L"Ann");
    // An empty string from save means success; any other text is the error message.
    ASSERT_EQ(manager.save(folder), "");

    // No "levels" or "packs" without progress, "playeritems" always; numbers in C notation.
    EXPECT_EQ(contents(playersPath()),
              "<?xml version=\"1.0\"?>\n"
              "<Players current=\"Ann\" version=\"1\">\n"
              "\t<player name=\"Ann\" sound_volume=\"0.8\" music_volume=\"50\" passed_tutorial=\"false\" "
              "game_cursor=\"true\" inapp_bought=\"false\">\n"
              "\t\t<playeritems>\n"
              "\t\t\t<item name=\"error\" count=\"3\" />\n"
              "\t\t</playeritems>\n"
              "\t\t<health increment=\"false\" count=\"0\" countdown=\"0\" time_refill_heart=\"0\" />\n"
              "\t\t<statistic>\n"
              "\t\t\t<param key=\"fail_level_in_row\" value=\"0\" />\n"
              "\t\t\t<param key=\"fail_level_in_row_max\" value=\"0\" />\n"
              "\t\t\t<param key=\"hint_use\" value=\"0\" />\n"
              "\t\t\t<param key=\"level_time_min\" value=\"9999\" />\n"
              "\t\t\t<param key=\"money\" value=\"0\" />\n"
              "\t\t\t<param key=\"money_max\" value=\"0\" />\n"
              "\t\t\t<param key=\"without_error_in_row\" value=\"0\" />\n"
              "\t\t\t<param key=\"without_error_in_row_max\" value=\"0\" />\n"
              "\t\t\t<param key=\"without_hint_in_row\" value=\"0\" />\n"
              "\t\t\t<param key=\"without_hint_in_row_max\" value=\"0\" />\n"
              "\t\t</statistic>\n"
              "\t</player>\n"
              "</Players>\n");

    // Progress lists and lost lives, and no current profile.
    manager.clear();
    // Here the document is built in memory instead of saved, and only the player element is
    // printed, so the header and the Players attributes are left out of the comparison.
    manager.addPlayer(fullProfile(clock, L"Bob"));
    pugi::xml_document document;
    manager.buildDocument(document);
    std::ostringstream text;
    document.child("Players").child("player").print(text, "\t", pugi::format_default);
    // After clear() nothing was selected, so "current" is written empty.
    EXPECT_STREQ(document.child("Players").attribute("current").value(), "");
    // The two loss times are written as plain integers: clock.now and clock.now + 600.
    const std::string t = std::to_string(clock.now);
    const std::string t2 = std::to_string(clock.now + 600);
    EXPECT_EQ(text.str(),
              "<player name=\"Bob\" sound_volume=\"0.8\" music_volume=\"0.25\" passed_tutorial=\"true\" "
              "game_cursor=\"false\" inapp_bought=\"true\">\n"
              "\t<playeritems>\n"
              "\t\t<item name=\"error\" count=\"3\" />\n"
              "\t\t<item name=\"life\" count=\"5\" />\n"
              "\t</playeritems>\n"
              "\t<levels>\n"
              "\t\t<level name=\"pack01.001\">\n"
              "\t\t\t<param key=\"is_open\" value=\"1\" />\n"
              "\t\t\t<param key=\"stars\" value=\"3\" />\n"
              "\t\t\t<param key=\"time\" value=\"61.5\" />\n"
              "\t\t</level>\n"
              "\t</levels>\n"
              "\t<packs>\n"
              "\t\t<pack name=\"pack01\">\n"
              "\t\t\t<param key=\"is_lock\" value=\"0\" />\n"
              "\t\t</pack>\n"
              "\t</packs>\n"
              "\t<health increment=\"true\" count=\"3\" countdown=\"600\" time_refill_heart=\"600\">\n"
              "\t\t<lost_name value=\"" + t + "\" />\n"
              "\t\t<lost_name value=\"" + t2 + "\" />\n"
              "\t</health>\n"
              "\t<statistic>\n"
              "\t\t<param key=\"fail_level_in_row\" value=\"0\" />\n"
              "\t\t<param key=\"fail_level_in_row_max\" value=\"0\" />\n"
              "\t\t<param key=\"hint_use\" value=\"0\" />\n"
              "\t\t<param key=\"level_time_min\" value=\"42.25\" />\n"
              "\t\t<param key=\"money\" value=\"120\" />\n"
              "\t\t<param key=\"money_max\" value=\"0\" />\n"
              "\t\t<param key=\"without_error_in_row\" value=\"0\" />\n"
              "\t\t<param key=\"without_error_in_row_max\" value=\"0\" />\n"
              "\t\t<param key=\"without_hint_in_row\" value=\"0\" />\n"
              "\t\t<param key=\"without_hint_in_row_max\" value=\"0\" />\n"
              "\t</statistic>\n"
              "</player>\n");
}

TEST_F(PlayersFileTest, ProfilesCreatedSelectedAndDeletedSurviveASaveAndARead) {
    // With no players.xml, load() returns false, yet the delegate still hears "loaded" once.
    ASSERT_FALSE(load());  // first start: no file
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"loaded"}));

    // Every profile created from this template starts with its values: both volumes 0.8, five
    // lives, a "life" item of 5 and a 1800-second refill.
    gcPlayer templatePlayer(clock);
    templatePlayer.setSoundVolume(0.8f);
    templatePlayer.setMusicVolume(0.8f);
    templatePlayer.setItem("life", 5);
    templatePlayer.health().setLives(5);
    templatePlayer.health().setRefillPeriod(1800);
    // A non-ASCII name with a character outside the basic plane checks that names survive the file
    // intact; the delegate reports names in UTF-8.
    const std::wstring greek = L"\u0391\u03bb\u03ba\u03b7\u03c3\u03c4\u03b9\u03c2 \U0001F600";
    gcPlayer* first = createPlayer(manager, templatePlayer, greek);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.current(), first);
    gcPlayer* second = createPlayer(manager, templatePlayer, L"Bob");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager.current(), first);  // only the first profile is selected on its own
    // Creating a second "Bob" returns null and adds nothing.
    EXPECT_EQ(createPlayer(manager, templatePlayer, L"Bob"), nullptr);
    EXPECT_EQ(manager.size(), 2u);
    // Carl is added whole rather than from the template, and is made current so the saved file
    // names him.
    manager.addPlayer(fullProfile(clock, L"Carl"));
    manager.selectByName(L"Carl");
    // Adding 70 money also raises money_max to 70, as the reread checks.
    second->addStatistic("money", 70);
    second->health().spendLife();
    // Dora is created and removed before the save, so the file must not hold her.
    ASSERT_TRUE(createPlayer(manager, templatePlayer, L"Dora"));
    ASSERT_TRUE(manager.removePlayer(L"Dora"));
    ASSERT_EQ(manager.save(folder), "");

    JCPlayerManager reread;
    fixture::RecordingDelegate heard;
    reread.setDelegate(&heard);
    // Reading selects the first profile, reports "loaded", then selects the saved current one,
    // which gives the three delegate calls checked below.
    ASSERT_TRUE(loadPlayers(reread, folder, clock));
    ASSERT_EQ(reread.playerNames(), (std::vector<std::wstring>{greek, L"Bob", L"Carl"}));
    EXPECT_EQ(reread.current(), reread.players()[2].get());
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"changed:" + QEL::wideToUtf8(greek), "loaded", "changed:Carl"}));

    // Every field of the full profile and of the one that lost a life.
    const auto& original = *static_cast<const gcPlayer*>(manager.findByName(L"Carl"));
    // Carl in the first manager is the source the reread copy is compared against, field by field.
    const auto& copy = *static_cast<const gcPlayer*>(reread.findByName(L"Carl"));
    EXPECT_EQ(copy.soundVolume(), original.soundVolume());
    EXPECT_EQ(copy.musicVolume(), original.musicVolume());
    EXPECT_EQ(copy.passedTutorial(), true);
    EXPECT_EQ(copy.gameCursor(), false);
    EXPECT_EQ(copy.inappBought(), true);
    EXPECT_EQ(copy.items(), original.items());
    ASSERT_EQ(copy.levelProgress().size(), 1u);
    const JCPropertyMap& level = copy.levelProgress().at("pack01.001");
    EXPECT_EQ(level.find("is_open")->intValue(), 1);
    EXPECT_EQ(level.find("stars")->intValue(), 3);
    EXPECT_EQ(level.find("time")->floatValue(), 61.5f);
    EXPECT_EQ(copy.packProgress().at("pack01").find("is_lock")->intValue(), 0);
    // Every statistic, defaults included, must come back with the same text.
    for (const auto& [key, value] : original.statistic().entries()) {
        ASSERT_NE(copy.statistic().find(key), nullptr) << key;
        EXPECT_EQ(copy.statistic().find(key)->text(), value.text()) << key;
    }
    // Lives, refilling, countdown and loss times come back as saved because the fake clock has not
    // moved since the save.
    EXPECT_EQ(copy.health().lives(), 3);
    EXPECT_EQ(copy.health().refilling(), true);
    EXPECT_EQ(copy.health().countdown(), 600.0);
    EXPECT_EQ(copy.health().refillPeriod(), 600);
    EXPECT_EQ(copy.health().lossTimes(), original.health().lossTimes());

    const auto& bob = *static_cast<const gcPlayer*>(reread.findByName(L"Bob"));
    EXPECT_EQ(bob.statistic().find("money")->intValue(), 70);
    EXPECT_EQ(bob.statistic().find("money_max")->intValue(), 70);
    EXPECT_EQ(bob.health().lives(), 4);
    EXPECT_EQ(bob.health().refillPeriod(), 1800);
    // Bob's one spent life leaves 4 of the template's 5 and a single loss time at clock.now.
    EXPECT_EQ(bob.health().lossTimes(), (std::deque<std::int64_t>{clock.now}));
    EXPECT_EQ(bob.item("life"), 5);

    // Saved again unchanged, the file is the same byte for byte.
    const std::string before = contents(playersPath());
    reread.markPlayersRead();
    ASSERT_EQ(reread.save(folder), "");
    // Equal bytes show the writer's output depends only on the profiles, with nothing lost or
    // reordered by reading.
    EXPECT_EQ(contents(playersPath()), before);
}

// A current that names a profile is selected after "loaded". With an empty or unknown current, the
// first profile, selected before "loaded", stays current.
TEST_F(PlayersFileTest, ReadingSelectsTheFirstProfileThenTheSavedCurrentOne) {
    struct Case {
        const char* current;
        std::vector<std::string> calls;
        std::size_t selected;
    };
    const Case cases[] = {
        {"B", {"changed:A", "loaded", "changed:B"}, 1},
        {"", {"changed:A", "loaded"}, 0},
        {"Nobody", {"changed:A", "loaded"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        writePlayers(std::string("<Players current=\"") + c.current +
                     "\"><player name=\"A\"/><player name=\"B\"/><player name=\"C\"/></Players>");
        // The shared manager and delegate are emptied first, so each case starts with no profiles
        // and no calls.
        manager.clear();
        delegate.calls.clear();
        ASSERT_TRUE(load());
        EXPECT_EQ(delegate.calls, c.calls);
        EXPECT_EQ(manager.current(), manager.players().at(c.selected).get());
    }
}

// One file packs in many oddities: a volume with a leading space, flag words other than true and
// false, duplicate items, levels and names, stray child elements, a fractional period, and a
// profile without a name.
TEST_F(PlayersFileTest, LenientReadingOfDuplicatesAbsentValuesAndFlags) {
    writePlayers(
        "<Players current=\"A\">"
        "<player name=\"A\" sound_volume=\" 0.5\" passed_tutorial=\"Yes\" game_cursor=\"1\" inapp_bought=\"t\">"
        "  <playeritems><other name=\"ignored\" count=\"1\"/><item name=\"life\" count=\"2\"/>"
        "    <anything name=\"hint_start\" count=\"4\"/><item name=\"life\" count=\"7\"/><item/></playeritems>"
        "  <levels><level name=\"L\"><param key=\"stars\" value=\"2\"/></level>"
        "    <whatever name=\"L\"><param key=\"stars\" value=\"1\"/></whatever></levels>"
        "  <health count=\"2\" time_refill_heart=\"300.7\"><x value=\"10\"/><lost_name value=\"-5\"/></health>"
        "  <statistic><param key=\"money\" value=\"55\"/><param key=\"custom\" value=\"true\"/></statistic>"
        "</player>"
        "<player name=\"A\" sound_volume=\"1\"/>"
        "<player passed_tutorial=\"no\" game_cursor=\"False\" inapp_bought=\"0\"/>"
        "</Players>");
    // What a profile lacks is the template's.
    pugi::xml_document templateDocument;
    // The template's "L" level holds a "time" the file's "L" lacks, so the reread "L" shows both
    // keys merged.
    ASSERT_TRUE(templateDocument.load_string(
        "<player sound_volume=\"0.6\" music_volume=\"0.7\" game_cursor=\"true\"><playeritems>"
        "<item name=\"life\" count=\"5\"/><item name=\"error\" count=\"3\"/></playeritems>"
        "<levels><level name=\"first\"><param key=\"is_open\" value=\"1\"/></level>"
        "<level name=\"L\"><param key=\"stars\" value=\"0\"/><param key=\"time\" value=\"9999\"/></level></levels>"
        "<health count=\"5\" time_refill_heart=\"1800\"/><statistic><param key=\"money\" value=\"25\"/></statistic>"
        "</player>"));
    gcPlayer templatePlayer(clock);
    templatePlayer.loadXml(templateDocument.child("player"));
    // With now at 0, the file's loss time 10 lies in the future.
    clock.now = 0;  // the loss times have not run out yet
    ASSERT_TRUE(loadPlayers(manager, folder, clock, nullptr, &templatePlayer));
    // The second "A" is renamed "A 2" rather than dropped; a missing name stays empty and is not
    // renamed.
    ASSERT_EQ(manager.playerNames(), (std::vector<std::wstring>{L"A", L"A 2", L""}));

    const gcPlayer& a = *player(0);
    EXPECT_EQ(a.soundVolume(), 0.5f);  // the duplicate "A" with volume 1 is another profile
    EXPECT_EQ(player(1)->soundVolume(), 1.0f);
    // The file gives no music_volume, so the template's 0.7 stands.
    EXPECT_EQ(a.musicVolume(), 0.7f);
    // "Yes", "1" and "t" all read as true; the unnamed profile below shows "no", "False" and "0"
    // read as false.
    EXPECT_TRUE(a.passedTutorial());
    EXPECT_TRUE(a.gameCursor());
    EXPECT_TRUE(a.inappBought());
    // Items merge over the template's. The later "life" count 7 replaces 2, the nameless "item"
    // gives an empty name with 0, "hint_start" comes in with 4, and "error" 3 stays from the
    // template.
    EXPECT_EQ(a.items(), (JCPlayer::Items{{"", 0}, {"error", 3}, {"hint_start", 4}, {"life", 7}}));
    // The file's "stars" 2 wins over the template's 0, while the template's "time" and its "first"
    // level are kept.
    EXPECT_EQ(a.levelProgress().at("L").find("stars")->intValue(), 2);
    EXPECT_EQ(a.levelProgress().at("L").find("time")->intValue(), 9999);
    EXPECT_EQ(a.levelProgress().at("first").find("is_open")->intValue(), 1);
    EXPECT_EQ(a.health().lives(), 2);
    // The period 300.7 is cut to 300.
    EXPECT_EQ(a.health().refillPeriod(), 300);
    // A loss after now counts as now; the three missing lives the file gives no loss time for wait
    // their turns after the last one.
    EXPECT_EQ(a.health().lossTimes(), (std::deque<std::int64_t>{0, -5, 295, 595, 895}));
    EXPECT_EQ(a.statistic().find("money")->intValue(), 55);
    // "custom" is kept although the template lacks it, and its "true" reads as 1.
    EXPECT_EQ(a.statistic().find("custom")->intValue(), 1);
    EXPECT_EQ(a.statistic().find("level_time_min")->floatValue(), 9999.0f);  // default kept

    // The nameless profile is all the template's except its three false flags.
    const gcPlayer& unnamed = *player(2);
    EXPECT_FALSE(unnamed.passedTutorial());
    EXPECT_FALSE(unnamed.gameCursor());
    EXPECT_FALSE(unnamed.inappBought());
    EXPECT_EQ(unnamed.soundVolume(), 0.6f);
    EXPECT_EQ(unnamed.items(), (JCPlayer::Items{{"error", 3}, {"life", 5}}));
    EXPECT_EQ(unnamed.health().lives(), 5);
    EXPECT_EQ(unnamed.health().refillPeriod(), 1800);
    EXPECT_EQ(unnamed.statistic().find("money")->intValue(), 25);
    EXPECT_EQ(unnamed.levelProgress().at("first").find("is_open")->intValue(), 1);
}

// Each damaged text is moved to players.xml.corrupt and reported once through the notice. The load
// returns false with no profiles, though the delegate still hears "loaded".
TEST_F(PlayersFileTest, DamagedFilesStartWithoutProfilesAndAreKeptAside) {
    const std::string damaged[] = {
        "",
        "<Players current=\"A\"><player name=\"A\">",
        "<Players><player name=\"A\"/></Player>",
        std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17),
        "just some text",
        "<?xml version=\"1.0\"?>",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        // Removing the last case's copy lets each case's copy take the plain .corrupt name.
        std::filesystem::remove(playersPath() + ".corrupt");
        writePlayers(text);
        manager.clear();
        delegate.calls.clear();
        std::string message;
        // A fresh manager per case keeps profiles from leaking between cases.
        JCPlayerManager fresh;
        fresh.setDelegate(&delegate);
        notices.clear();
        fresh.setNotice(recordNotice());
        EXPECT_FALSE(loadPlayers(fresh, folder, clock, &message));
        EXPECT_TRUE(fresh.empty());
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{"loaded"}));
        EXPECT_NE(message.find("damaged"), std::string::npos) << message;
        // The notice is the returned message with a full stop added.
        EXPECT_EQ(notices, std::vector<std::string>{message + "."});
        EXPECT_EQ(contents(playersPath() + ".corrupt"), text);

        // The next save writes a fresh file and leaves the damaged one where it was put.
        createPlayer(fresh, gcPlayer(clock), L"New");
        // A damaged file still counts as read, so this save is allowed and writes a good
        // players.xml beside the kept copy.
        EXPECT_EQ(fresh.save(folder), "");
        EXPECT_EQ(contents(playersPath() + ".corrupt"), text);
        JCPlayerManager again;
        EXPECT_TRUE(loadPlayers(again, folder, clock));
        EXPECT_EQ(again.playerNames(), (std::vector<std::wstring>{L"New"}));
    }

    // A second damaged file does not replace the first one kept aside.
    writePlayers("<Players>");
    // With a .corrupt copy already present, the next damaged file is kept as .corrupt1, and the
    // older copy stays.
    JCPlayerManager second;
    EXPECT_FALSE(loadPlayers(second, folder, clock));
    EXPECT_EQ(contents(playersPath() + ".corrupt"), damaged[std::size(damaged) - 1]);
    EXPECT_EQ(contents(playersPath() + ".corrupt1"), "<Players>");
    // A damaged file counts as read, unlike an unreadable one, so later saves may replace it.
    EXPECT_TRUE(second.playersRead());
}

// What a player gets from a players.xml written by hand: every value within its range, a value
// that is not a number from the template profile, only "player" elements as profiles and every
// one of them kept; and the file saved again says the same.
TEST_F(PlayersFileTest, HandWrittenValuesAreHeldToTheirRanges) {
    // The template supplies each value the file gives as not a number: music 0.8, period 1800 and
    // money 25.
    pugi::xml_document templateDocument;
    ASSERT_TRUE(templateDocument.load_string(
        "<player sound_volume=\"0.8\" music_volume=\"0.8\"><playeritems><item name=\"life\" count=\"5\"/>"
        "</playeritems><health count=\"5\" time_refill_heart=\"1800\"/>"
        "<statistic><param key=\"money\" value=\"25\"/></statistic></player>"));
    gcPlayer templatePlayer(clock);
    templatePlayer.loadXml(templateDocument.child("player"));

    // Seen gathers what the player gets from the first profile, so each case is checked by one
    // comparison.
    struct Seen {
        std::vector<std::wstring> names;
        std::int32_t lives;
        bool refilling;
        std::int64_t period;
        std::int32_t money;
        std::int32_t error;  // the item "error"
        float sound;
        float music;
        bool operator==(const Seen&) const = default;
    };
    const auto see = [](const JCPlayerManager& read) {
        const auto& first = static_cast<const gcPlayer&>(*read.players().at(0));
        return Seen{read.playerNames(),
                    first.health().lives(),
                    first.health().refilling(),
                    first.health().refillPeriod(),
                    first.statistic().find("money")->intValue(),
                    first.item("error"),
                    first.soundVolume(),
                    first.musicVolume()};
    };
    const std::string life = "<playeritems><item name=\"life\" count=\"5\"/></playeritems>";
    struct Case {
        const char* what;
        std::string players;  // the children of "Players"
        Seen seen;
    };
    // Traces: lives -7 are held to 0 and refill. Lives 99 are held to the 5 the "life" item
    // allows, which stops the refill. Money 1e30 becomes 2147483647 and the period 359999. A
    // negative "error" becomes 0. Negative money becomes 0, but a negative period takes the
    // template's 1800. A sound of 1e30 becomes 1.0 and -3 becomes 0.0.
    const Case cases[] = {
        {"lives below nothing",
         "<player name=\"A\" sound_volume=\"0.5\" music_volume=\"0.5\">" + life +
             "<health count=\"-7\" time_refill_heart=\"1800\"/></player>",
         {{L"A"}, 0, true, 1800, 25, 0, 0.5f, 0.5f}},  // the lives come back by time
        {"lives above the maximum",
         "<player name=\"A\" sound_volume=\"0.5\" music_volume=\"0.5\">" + life +
             "<health count=\"99\" countdown=\"5000\" time_refill_heart=\"1800\"/></player>",
         {{L"A"}, 5, false, 1800, 25, 0, 0.5f, 0.5f}},
        {"money and counts beyond their range",
         "<player name=\"A\" sound_volume=\"0.5\" music_volume=\"0.5\"><playeritems><item name=\"life\" "
         "count=\"5\"/><item name=\"error\" count=\"-3\"/></playeritems><health count=\"5\" "
         "time_refill_heart=\"1e30\"/><statistic><param key=\"money\" value=\"1e30\"/></statistic></player>",
         {{L"A"}, 5, false, 359999, 2147483647, 0, 0.5f, 0.5f}},
        {"negative money, a negative period",
         "<player name=\"A\" sound_volume=\"0.5\" music_volume=\"0.5\">" + life +
             "<health count=\"5\" time_refill_heart=\"-60\"/><statistic><param key=\"money\" value=\"-99\"/>"
             "</statistic></player>",
         {{L"A"}, 5, false, 1800, 0, 0, 0.5f, 0.5f}},
        {"volumes and numbers that are not numbers",
         "<player name=\"A\" sound_volume=\"1e30\" music_volume=\"nan\">" + life +
             "<health count=\"5\" time_refill_heart=\"nan\"/><statistic><param key=\"money\" value=\"nan\"/>"
             "</statistic></player>",
         {{L"A"}, 5, false, 1800, 25, 0, 1.0f, 0.8f}},
        {"a volume below nothing",
         "<player name=\"A\" sound_volume=\"-3\" music_volume=\"0.25\">" + life +
             "<health count=\"5\" time_refill_heart=\"1800\"/></player>",
         {{L"A"}, 5, false, 1800, 25, 0, 0.0f, 0.25f}},
        {"elements that are no profiles",
         "<comment>made by hand</comment><player name=\"A\" sound_volume=\"0.5\" music_volume=\"0.5\">" + life +
             "<health count=\"5\" time_refill_heart=\"1800\"/></player><note name=\"B\"/>",
         {{L"A"}, 5, false, 1800, 25, 0, 0.5f, 0.5f}},
        {"names twice",
         "<player name=\"A\" sound_volume=\"0.5\" music_volume=\"0.5\">" + life +
             "<health count=\"5\" time_refill_heart=\"1800\"/></player><player name=\"A 2\"/><player name=\"A\"/>"
             "<player name=\"A\"/>",
         {{L"A", L"A 2", L"A 3", L"A 4"}, 5, false, 1800, 25, 0, 0.5f, 0.5f}},
    };
    // In "names twice" the file's own "A 2" keeps its name, so the later duplicates of "A" become
    // "A 3" and "A 4".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "<Players current=\"A\">" + c.players + "</Players>";
        writePlayers(text);
        JCPlayerManager read;
        read.setNotice(recordNotice());
        // Held values are corrections, not damage: the final check shows no notice was sent in any
        // case.
        ASSERT_TRUE(loadPlayers(read, folder, clock, nullptr, &templatePlayer));
        EXPECT_EQ(see(read), c.seen);
        // Saved and read again (without a template): the same.
        ASSERT_EQ(read.save(folder), "");
        const std::string saved = contents(playersPath());
        EXPECT_EQ(saved.find("comment"), std::string::npos) << saved;
        JCPlayerManager again;
        again.setNotice(recordNotice());
        ASSERT_TRUE(loadPlayers(again, folder, clock));
        EXPECT_EQ(see(again), c.seen) << saved;
    }
    EXPECT_TRUE(notices.empty());
}

// A profile's counts as the player gets them.
struct Counts {
    std::int32_t most;  // the item "life"
    std::int32_t lives;
    // The number of loss times the lives record holds after reading, which should be one per
    // missing life.
    std::size_t losses;
    std::int64_t period;
    std::int32_t error;
    std::int32_t refillHint;
    std::int32_t hintStart;
    float sound;
    bool operator==(const Counts&) const = default;
};

// Lets gtest print a Counts when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "most " << c.most << ", lives " << c.lives << ", losses " << c.losses << ", period " << c.period
               << ", error " << c.error << ", refill_hint " << c.refillHint << ", hint_start " << c.hintStart
               << ", sound " << c.sound;
}

// A players.xml edited by hand, read by the game with its template profile and store catalogue:
// every count the store can raise is held to its highest tier, the most lives to the store's range
// (a new profile's at least), the lives to 0..most with one loss time per missing life and no
// more, and what a profile lacks is the template's. Saved again, the file stays as small as the
// game writes it and says the same.
TEST_F(PlayersFileTest, HandEditedCountsAreHeldToWhatTheStoreCanGive) {
    // The template gives a new profile 5 as most lives, 3 allowed errors and 3 hints at the start.
    pugi::xml_document templateDocument;
    ASSERT_TRUE(templateDocument.load_string(
        "<player sound_volume=\"0.8\" music_volume=\"0.8\" game_cursor=\"true\"><playeritems>"
        "<item name=\"life\" count=\"5\"/><item name=\"error\" count=\"3\"/><item name=\"hint_start\" count=\"3\"/>"
        "</playeritems><health count=\"5\" time_refill_heart=\"1800\"/></player>"));
    gcPlayer templatePlayer(clock);
    templatePlayer.loadXml(templateDocument.child("player"));
    // As the game's: lives in tiers to 8, allowed errors to 5, a hint refill once, refills endless.
    pugi::xml_document catalogueDocument;
    // Nested items are the higher tiers: "life" goes 6, 7, 8 and "error" 4, 5. A count above the
    // last tier is held to it.
    ASSERT_TRUE(catalogueDocument.load_string(
        "<store><item name=\"refill_hint\" value=\"1\"/><item name=\"life_refill\" endless=\"true\"/>"
        "<item name=\"life\" value=\"6\"><item name=\"life\" value=\"7\"><item name=\"life\" value=\"8\"/></item></item>"
        "<item name=\"error\" value=\"4\"><item name=\"error\" value=\"5\"/></item></store>"));
    JCStoreItemList catalogue;
    ASSERT_TRUE(catalogue.load(catalogueDocument.document_element()));

    const auto see = [](const JCPlayerManager& read) {
        const auto& first = static_cast<const gcPlayer&>(*read.players().at(0));
        return Counts{first.item("life"),         first.health().lives(), first.health().lossTimes().size(),
                      first.health().refillPeriod(), first.item("error"),   first.item("refill_hint"),
                      first.item("hint_start"),    first.soundVolume()};
    };
    const auto items = [](const std::string& counts) { return "<playeritems>" + counts + "</playeritems>"; };
    // 100000 identical loss times check that reading keeps only one per missing life.
    std::string manyLosses;
    for (int i = 0; i < 100000; ++i) {
        manyLosses += "<lost_name value=\"1700000000\"/>";
    }
    struct Case {
        const char* what;
        std::string player;  // the children of "player"
        Counts seen;
    };
    // Traces: "life" 2147483647 is held to the top tier 8, so 0 lives leave 8 loss times. "error"
    // 99999999999 is held to 5 and "refill_hint" to 1. A "life" of 0 or -2147483648 rises to the
    // template's 5, and lives -2147483648 become 0 with 5 losses. 100000 losses on 4 of 6 lives
    // shrink to 2. A record without a count takes the template's 5 lives, 2 short of the file's 7.
    const Case cases[] = {
        {"the largest counts the file can hold, no life left",
         items("<item name=\"life\" count=\"2147483647\"/><item name=\"error\" count=\"99999999999\"/>"
               "<item name=\"refill_hint\" count=\"2147483647\"/><item name=\"hint_start\" count=\"2147483647\"/>") +
             "<health count=\"0\" time_refill_heart=\"1800\"/>",
         {8, 0, 8, 1800, 5, 1, 2147483647, 0.5f}},  // hints at the start are not sold: not held
        {"the largest lives on the largest maximum",
         items("<item name=\"life\" count=\"2147483647\"/>") + "<health count=\"2147483647\" time_refill_heart=\"1800\"/>",
         {8, 8, 0, 1800, 3, 0, 3, 0.5f}},
        {"a maximum of 0",
         items("<item name=\"life\" count=\"0\"/><item name=\"error\" count=\"-3\"/>") +
             "<health count=\"3\" time_refill_heart=\"1800\"/>",
         {5, 3, 2, 1800, 0, 0, 3, 0.5f}},
        {"the lowest maximum and lives the file can hold",
         items("<item name=\"life\" count=\"-2147483648\"/>") + "<health count=\"-2147483648\" time_refill_heart=\"1800\"/>",
         {5, 0, 5, 1800, 3, 0, 3, 0.5f}},
        {"tiers the store sells",
         items("<item name=\"life\" count=\"7\"/><item name=\"error\" count=\"4\"/><item name=\"refill_hint\" count=\"1\"/>") +
             "<health count=\"6\" time_refill_heart=\"1800\"/>",
         {7, 6, 1, 1800, 4, 1, 3, 0.5f}},
        {"loss times beyond the missing lives",
         items("<item name=\"life\" count=\"6\"/>") + "<health count=\"4\" time_refill_heart=\"1800\">" + manyLosses +
             "</health>",
         {6, 4, 2, 1800, 3, 0, 3, 0.5f}},
        {"no items and no lives record", "", {5, 5, 0, 1800, 3, 0, 3, 0.5f}},
        {"items without their counts",
         items("<item name=\"life\"/><item name=\"error\" count=\"4\"/><item name=\"hint_start\"/>"),
         {5, 5, 0, 1800, 4, 0, 3, 0.5f}},
        {"a lives record without its count or period",
         items("<item name=\"life\" count=\"7\"/>") + "<health countdown=\"12\"/>",
         {7, 5, 2, 1800, 3, 0, 3, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writePlayers("<Players current=\"A\"><player name=\"A\" sound_volume=\"0.5\">" + c.player + "</player></Players>");
        JCPlayerManager read;
        read.setNotice(recordNotice());
        ASSERT_TRUE(loadPlayers(read, folder, clock, nullptr, &templatePlayer, &catalogue));
        EXPECT_EQ(see(read), c.seen);
        // The heart shows what the profile can play with, and no life is counted twice.
        const gcPlayerHealth& health = static_cast<const gcPlayer&>(*read.players().at(0)).health();
        // refilling is on exactly when the lives are short of the most.
        EXPECT_EQ(health.refilling(), c.seen.lives < c.seen.most);

        ASSERT_EQ(read.save(folder), "");
        // The 2 KB bound shows the 100000 loss times were not written back.
        EXPECT_LT(std::filesystem::file_size(playersPath()), 2048u);
        JCPlayerManager again;
        again.setNotice(recordNotice());
        ASSERT_TRUE(loadPlayers(again, folder, clock, nullptr, &templatePlayer, &catalogue));
        EXPECT_EQ(see(again), c.seen) << contents(playersPath());
    }
    EXPECT_TRUE(notices.empty());

    // A store that sells no lives leaves the most lives at a new profile's; an empty catalogue (none
    // read) holds nothing above.
    writePlayers("<Players><player name=\"A\">" + items("<item name=\"life\" count=\"7\"/>") + "</player></Players>");
    // One profile with 7 as most lives is read under three catalogues.
    pugi::xml_document errorsDocument;
    ASSERT_TRUE(errorsDocument.load_string("<store><item name=\"error\" value=\"4\"/></store>"));
    JCStoreItemList errorsOnly;
    ASSERT_TRUE(errorsOnly.load(errorsDocument.document_element()));
    const JCStoreItemList none;
    struct Sold {
        const JCStoreItemList* catalogue;
        std::int32_t most;
    };
    // A store with no "life" item brings 7 down to the template's 5; an empty catalogue, or none
    // at all, leaves 7.
    for (const Sold sold : {Sold{&errorsOnly, 5}, Sold{&none, 7}, Sold{nullptr, 7}}) {
        JCPlayerManager read;
        ASSERT_TRUE(loadPlayers(read, folder, clock, nullptr, &templatePlayer, sold.catalogue));
        EXPECT_EQ(read.players().at(0)->item("life"), sold.most);
    }
}

// gcPlayer::loadXml on its own only converts text to numbers. Out-of-range values saturate or
// become 0, and none of the players file's ranges apply.
TEST_F(PlayersFileTest, WildNumbersReadWithoutHarm) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<player name=\"A\" sound_volume=\"nan\" music_volume=\"1e999\">"
        "<playeritems><item name=\"life\" count=\"99999999999\"/><item name=\"error\" count=\"-99999999999\"/>"
        "<item name=\"x\" count=\"abc\"/></playeritems>"
        "<health increment=\"1\" count=\"-2147483648\" countdown=\"inf\" time_refill_heart=\"-1e300\">"
        "<lost_name value=\"99999999999999999999999\"/><lost_name value=\"-99999999999999999999999\"/>"
        "<lost_name value=\"soon\"/></health></player>"));
    gcPlayer a(clock);
    a.loadXml(document.child("player"));
    // The element is read as it stands; the players file's reader holds it to the valid ranges.
    EXPECT_TRUE(std::isnan(a.soundVolume()));
    // 1e999 is read as 0.
    EXPECT_EQ(a.musicVolume(), 0.0f);
    // Counts beyond 32 bits saturate at the int32 bounds, and "abc" reads as 0.
    EXPECT_EQ(a.item("life"), 2147483647);
    EXPECT_EQ(a.item("error"), -2147483647 - 1);
    EXPECT_EQ(a.item("x"), 0);
    EXPECT_EQ(a.health().countdown(), 0.0);
    // The period -1e300 saturates at the int64 minimum, and the "inf" countdown reads as 0.
    EXPECT_EQ(a.health().refillPeriod(), std::numeric_limits<std::int64_t>::min());
    constexpr std::int64_t latest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t earliest = std::numeric_limits<std::int64_t>::min();
    // Loss times saturate the same way, and "soon" becomes 0.
    EXPECT_EQ(a.health().lossTimes(), (std::deque<std::int64_t>{latest, earliest, 0}));
    // Whatever the record says, no life is spent below nothing, and bringing it up to date ends.
    EXPECT_FALSE(a.health().spendLife());
    EXPECT_FALSE(a.health().update());
    // Counting down one second returns each life whose loss time has passed, here all three, which
    // raises the lives from the int32 minimum by 3.
    a.health().countDown(1.0);
    EXPECT_TRUE(a.health().lossTimes().empty());
    EXPECT_EQ(a.health().lives(), -2147483647 - 1 + 3);
}

// Three lives are spent at clock.now with a 600-second period, so the refills fall at +600, +1200
// and +1800.
TEST_F(PlayersFileTest, LivesThatCameBackWhileTheGameWasClosedAreThereOnReading) {
    auto player = std::make_unique<gcPlayer>(clock);
    player->setName(L"A");
    player->setItem("life", 3);
    player->health().setLives(3);
    player->health().setRefillPeriod(600);
    for (int i = 0; i < 3; ++i) {
        player->health().spendLife();
    }
    manager.markPlayersRead();
    manager.addPlayer(std::move(player));
    ASSERT_EQ(manager.save(folder), "");

    struct Case {
        std::int64_t later;
        std::int32_t lives;
        double countdown;
    };
    // Traces: at +0 nothing has come back and the full 600 is left. At +1000 the first life came
    // back at +600 and the next is due at +1200, 200 away. At +7200 all three are back and the
    // countdown is 0.
    for (const Case c : {Case{0, 0, 600.0}, Case{1000, 1, 200.0}, Case{2 * 3600, 3, 0.0}}) {
        fixture::FakeWallClock later;
        later.now = clock.now + c.later;
        JCPlayerManager reread;
        ASSERT_TRUE(loadPlayers(reread, folder, later));
        // The only profile is current after reading, since reading selects the first one.
        const gcPlayerHealth& health = static_cast<const gcPlayer*>(reread.current())->health();
        EXPECT_EQ(health.lives(), c.lives) << c.later;
        EXPECT_EQ(health.countdown(), c.countdown) << c.later;
        EXPECT_EQ(health.refilling(), c.lives < 3) << c.later;
    }
}

// The file exists but was never loaded, so the save must refuse rather than replace it with an
// empty list.
TEST_F(PlayersFileTest, NothingIsWrittenBeforeTheProfilesWereRead) {
    writePlayers("<Players current=\"A\"><player name=\"A\"/></Players>");
    const std::string saved = contents(playersPath());
    // A run that never read the file (set-up failed, or closed while loading) saves at exit.
    const std::string message = manager.save(folder);
    EXPECT_NE(message, "");
    EXPECT_EQ(contents(playersPath()), saved);
    // The refusal comes back only as the returned message; the player is not told.
    EXPECT_TRUE(notices.empty());
}

// The tests run as root, whom no permission keeps from reading: a folder in the file's place is
// what cannot be read here.
TEST_F(PlayersFileTest, AnUnreadableFileIsLeftAloneAndThePlayerIsToldOnce) {
    // A folder with a file inside stands where players.xml should be, so opening it fails for a
    // reason other than damage.
    std::filesystem::create_directories(playersPath());
    std::ofstream(playersPath() + "/inside") << "x";
    // A good backup exists but is not used, because an unreadable players.xml is not treated as
    // missing.
    writeBackup("<Players current=\"A\"><player name=\"A\"/></Players>");

    std::string why;
    EXPECT_FALSE(load(&why));
    // Unlike a damaged file, this leaves the manager unread, which blocks every save of the run.
    EXPECT_FALSE(manager.playersRead());
    EXPECT_TRUE(manager.empty());
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"loaded"});
    ASSERT_EQ(notices.size(), 1u);
    // The single notice has the same text as the returned reason.
    EXPECT_EQ(notices[0], why);
    EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
    EXPECT_NE(why.find("nothing of this run will be saved"), std::string::npos) << why;

    // Every save of the run is refused without telling the player again; the file stays.
    createPlayer(manager, gcPlayer(clock), L"New");
    for (int save = 0; save < 3; ++save) {
        // Each refused save returns a message but adds no notice.
        EXPECT_NE(manager.save(folder), "");
    }
    // Loading again still fails and still tells the player nothing new.
    EXPECT_FALSE(load());
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(contents(playersPath() + "/inside"), "x");

    // Even a manager that counts as read never replaces what it cannot see.
    JCPlayerManager read;
    // Marking the manager read does not get past the check: the save still finds a file it cannot
    // read and refuses.
    read.markPlayersRead();
    createPlayer(read, gcPlayer(clock), L"Other");
    EXPECT_NE(read.save(folder).find("cannot be read"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(playersPath()));
}

// A root other than "Players" goes to .corrupt, and so does a lowercase "players". Version 2 goes
// to .newer. Version "1x" or "0" is an unknown format and goes to .corrupt. Version "1", or no
// version at all, is read.
TEST_F(PlayersFileTest, FilesOfAnotherKindOrANewerFormatAreKeptAsideAndNeverOverwritten) {
    struct Case {
        std::string text;
        const char* keptAs;  // empty: the file is read
        const char* why;
    };
    const Case cases[] = {
        {"<Settings current=\"A\"><player name=\"A\"/></Settings>", ".corrupt", "no players file"},
        {"<players><player name=\"A\"/></players>", ".corrupt", "no players file"},
        {"<Players version=\"2\" current=\"A\"><player name=\"A\"/></Players>", ".newer", "newer version"},
        {"<Players version=\"1x\"><player name=\"A\"/></Players>", ".corrupt", "unknown format version"},
        {"<Players version=\"0\"><player name=\"A\"/></Players>", ".corrupt", "unknown format version"},
        {"<Players version=\"1\" current=\"A\"><player name=\"A\"/></Players>", "", ""},
        {"<Players current=\"A\"><player name=\"A\"/></Players>", "", ""},  // from before the version
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from an empty folder, so no kept copy or backup is left from the last
        // one.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        writePlayers(c.text);
        JCPlayerManager fresh;
        notices.clear();
        fresh.setNotice(recordNotice());
        std::string message;
        const bool read = loadPlayers(fresh, folder, clock, &message);
        // An empty keptAs marks a file that reads normally.
        if (*c.keptAs == '\0') {
            EXPECT_TRUE(read);
            EXPECT_EQ(fresh.playerNames(), std::vector<std::wstring>{L"A"});
            EXPECT_EQ(message, "");
            EXPECT_TRUE(notices.empty());
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(fresh.empty());  // no nameless profile made from whatever the root held
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
        EXPECT_EQ(notices.size(), 1u);
        EXPECT_EQ(contents(playersPath() + c.keptAs), c.text);
        createPlayer(fresh, gcPlayer(clock), L"New");
        // After a file is set aside, a save writes a fresh players.xml with the current version
        // and leaves the copy untouched.
        ASSERT_EQ(fresh.save(folder), "");
        EXPECT_EQ(contents(playersPath() + c.keptAs), c.text);
        EXPECT_NE(contents(playersPath()).find("<Players current=\"New\" version=\"1\">"), std::string::npos);
    }

    // One put in its place while the game runs is not overwritten by the next save either.
    const std::string newer = "<Players version=\"7\"><player name=\"B\"/></Players>";
    // A newer file appears after the run's read, and the save moves it to .newer before writing.
    writePlayers(newer);
    JCPlayerManager running;
    running.markPlayersRead();
    createPlayer(running, gcPlayer(clock), L"Running");
    ASSERT_EQ(running.save(folder), "");
    EXPECT_EQ(contents(playersPath() + ".newer"), newer);
    EXPECT_FALSE(std::filesystem::exists(playersPath() + ".bak"));  // it was no good copy
}

// Each save copies the previous players.xml to players.xml.bak, so after two saves the backup
// holds the first. A damaged or missing players.xml is then read from it.
TEST_F(PlayersFileTest, TheLastGoodFileIsKeptAndReadWhenThePlayersFileIsDamagedOrGone) {
    manager.markPlayersRead();
    createPlayer(manager, gcPlayer(clock), L"Ann");
    ASSERT_EQ(manager.save(folder), "");
    EXPECT_FALSE(std::filesystem::exists(playersPath() + ".bak"));  // nothing to keep yet
    const std::string first = contents(playersPath());
    createPlayer(manager, gcPlayer(clock), L"Bob");
    ASSERT_EQ(manager.save(folder), "");
    const std::string second = contents(playersPath());
    // The second save moved the first save's text into the backup.
    EXPECT_EQ(contents(playersPath() + ".bak"), first);

    struct Case {
        const char* what;
        bool removed;           // players.xml is gone instead of damaged
        std::string damage;
    };
    const Case cases[] = {
        {"cut short", false, second.substr(0, second.size() / 2)},
        {"emptied", false, ""},
        {"foreign", false, "<html/>"},
        {"gone", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own copy under the plain .corrupt name.
        std::filesystem::remove(playersPath() + ".corrupt");
        if (c.removed) {
            std::filesystem::remove(playersPath());
        } else {
            writePlayers(c.damage);
        }
        JCPlayerManager reread;
        fixture::RecordingDelegate heard;
        reread.setDelegate(&heard);
        notices.clear();
        reread.setNotice(recordNotice());
        std::string message;
        // Reading from the backup counts as success: Ann is selected first, "loaded" follows, then
        // Ann again as the saved current profile.
        ASSERT_TRUE(loadPlayers(reread, folder, clock, &message));
        EXPECT_EQ(reread.playerNames(), std::vector<std::wstring>{L"Ann"});
        EXPECT_EQ(heard.calls, (std::vector<std::string>{"changed:Ann", "loaded", "changed:Ann"}));
        EXPECT_NE(message.find("read from the last good copy"), std::string::npos) << message;
        EXPECT_EQ(notices, std::vector<std::string>{message + "."});
        // A missing file leaves nothing to set aside.
        if (!c.removed) {
            EXPECT_EQ(contents(playersPath() + ".corrupt"), c.damage);
        }

        // The next save writes players.xml and keeps the copy; the one after keeps that save.
        ASSERT_EQ(reread.save(folder), "");
        // The first save after reading from the backup does not copy the damaged or missing file
        // into it, so it still holds the first save.
        EXPECT_EQ(contents(playersPath() + ".bak"), first);
        const std::string third = contents(playersPath());
        ASSERT_EQ(reread.save(folder), "");
        // The next save copies the previous good save into the backup.
        EXPECT_EQ(contents(playersPath() + ".bak"), third);
        // Restores the backup for the next case, since the saves above replaced it.
        writeBackup(first);
    }

    // With the copy damaged too, the game starts without profiles and says so.
    writePlayers("<Players>");
    // With both files damaged, the load fails but counts as read, and the damaged backup is left
    // as written.
    writeBackup("<Players");
    JCPlayerManager none;
    notices.clear();
    none.setNotice(recordNotice());
    std::string message;
    EXPECT_FALSE(loadPlayers(none, folder, clock, &message));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none.playersRead());
    EXPECT_NE(message.find("starts without profiles"), std::string::npos) << message;
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(contents(playersPath() + ".bak"), "<Players");
}

// save creates any missing folders on the way to the file.
TEST_F(PlayersFileTest, SavingCreatesTheFolderAndAFailedSaveKeepsTheOldFile) {
    manager.markPlayersRead();
    createPlayer(manager, gcPlayer(clock), L"A");
    const std::string nested = folder + "company/product/";
    ASSERT_EQ(manager.save(nested), "");
    EXPECT_TRUE(std::filesystem::exists(nested + "players.xml"));

    // The folder turns into something the save cannot write to: the old file stays whole.
    ASSERT_EQ(manager.save(folder), "");
    const std::string before = contents(playersPath());
    createPlayer(manager, gcPlayer(clock), L"B");
    std::string message;
    {
        // Within this scope the save cannot write, and the failed save leaves the old players.xml
        // as it was.
        const test::DiskFull full;
        ASSERT_TRUE(full.ok());
        message = manager.save(folder);
    }
    EXPECT_NE(message.find("players.xml was not saved"), std::string::npos) << message;
    EXPECT_EQ(contents(playersPath()), before);

    const std::string file = folder + "plain_file";
    std::ofstream(file) << "x";
    // A folder path that runs through a plain file cannot be created, so the save fails.
    EXPECT_NE(manager.save(file + "/"), "");

    // Without a known folder nothing goes through a relative path into the working folder.
    const std::string start = os::currentFolder();
    // The working folder is moved into the test folder to check that nothing lands there.
    ASSERT_TRUE(os::setCurrentFolder(folder + "company"));
    for (const std::string unknown : {"", "relative/"}) {
        EXPECT_NE(manager.save(unknown).find("no folder for saves"), std::string::npos) << unknown;
    }
    // Only the folder made by the nested save is here; the refused saves wrote nothing.
    EXPECT_EQ(os::listFiles("."), std::vector<std::string>{});
    EXPECT_EQ(os::listFolders("."), std::vector<std::string>{"product"});
    // Restores the working folder for the tests that follow.
    ASSERT_TRUE(os::setCurrentFolder(start));
}

// The binary form carries the name, volumes, flags, items and lives record, but not level or pack
// progress. A stream cut short at any byte makes the reader report failure.
TEST(PlayerBinaryTest, AProfileAndItsLivesRoundTripAndShortStreamsStopCleanly) {
    fixture::FakeWallClock clock;
    auto original = fullProfile(clock, L"\u00c5sa");
    std::ostringstream out(std::ios::binary);
    JCBinaryWriter writer(out);
    original->writeBinary(writer);
    ASSERT_TRUE(writer.ok);
    // Each string in the size check below is a 4-byte length plus its bytes, so "error" with its
    // count takes 4 + 5 + 4 and "life" 4 + 4 + 4. The lives record adds a flag, the count, an
    // 8-byte countdown, an 8-byte period, a 4-byte number of loss times and 8 bytes per loss time.
    const std::string bytes = out.str();
    // Name, volumes, flags, items, then the lives record with its two loss times.
    EXPECT_EQ(bytes.size(), (4u + 4u) + 4u + 4u + 1u + 1u + 4u + (4u + 5u + 4u) + (4u + 4u + 4u) + 1u + 4u + 8u +
                                8u + 4u + 2u * 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x04\x00\x00\x00\xc3\x85sa", 8));

    std::istringstream in(bytes, std::ios::binary);
    JCBinaryReader reader(in);
    gcPlayer copy(clock);
    copy.readBinary(reader);
    ASSERT_TRUE(reader.ok);
    EXPECT_EQ(copy.name(), original->name());
    EXPECT_EQ(copy.soundVolume(), 0.8f);
    EXPECT_EQ(copy.musicVolume(), 0.25f);
    EXPECT_TRUE(copy.passedTutorial());
    EXPECT_FALSE(copy.gameCursor());
    EXPECT_EQ(copy.items(), original->items());
    EXPECT_EQ(copy.health().lives(), 3);
    EXPECT_TRUE(copy.health().refilling());
    EXPECT_EQ(copy.health().countdown(), 600.0);
    EXPECT_EQ(copy.health().refillPeriod(), 600);
    EXPECT_EQ(copy.health().lossTimes(), original->health().lossTimes());
    EXPECT_TRUE(copy.levelProgress().empty());  // progress is not part of the binary form

    // Every proper prefix of the stream, the empty one included, must leave the reader not ok.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        std::istringstream part(bytes.substr(0, length), std::ios::binary);
        JCBinaryReader shortReader(part);
        gcPlayer partial(clock);
        partial.readBinary(shortReader);
        EXPECT_FALSE(shortReader.ok) << length;
    }
    // A name length far beyond the stream fails at the stream's end.
    std::istringstream huge(std::string("\xff\xff\xff\xff" "abc", 7), std::ios::binary);
    // The length prefix claims far more bytes than the three that follow.
    JCBinaryReader hugeReader(huge);
    gcPlayer none(clock);
    none.readBinary(hugeReader);
    EXPECT_FALSE(hugeReader.ok);
    // The failed read leaves the name empty.
    EXPECT_EQ(none.name(), L"");
}

}  // namespace
