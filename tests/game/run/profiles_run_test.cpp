// Profiles made and deleted through the title's "change player" text and the profile list, played
// through SDL's event queue: the only profile deleted leaves a greeting without a name; of two, the
// current one deleted leaves the other, which the list then makes current. After a restart the
// players file holds only the profile left and the greeting names it. Pictures profiles_<n>.png.
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/profiles.h"
#include "game/screens/title.h"
#include "run_steps.h"
#include "support/game_player.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

using ProfilesRun = test::GameRunTest;

struct Greeting {
    std::wstring text;
    std::wstring name;
};

Greeting greeting() {
    auto* top = dynamic_cast<gcWindow_TitleTop*>(test::loadedWindow("Title_Top"));
    return top != nullptr ? Greeting{top->greeting, top->playerName} : Greeting{};
}

std::wstring text(const char* key) { return test::runningServices()->strings.getWide(key); }

void waitTitle(test::GamePlayer& player) {
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top") && test::screenStill(); });
}

// A name typed into the name entry and confirmed.
void enterName(test::GamePlayer& player, const std::string& name) {
    player.waitShown("Players_EditBox");
    player.type(name);
    player.waitFrames(2);
    player.clickWidget("Players_EditBox", 3);
    player.waitGone("Players_EditBox");
}

// The selected row of the profile list deleted, answering yes.
void deleteSelected(test::GamePlayer& player) {
    player.clickWidget("Players", 6);
    player.waitShown("Players_Confirm_Del");
    player.clickWidget("Players_Confirm_Del", 3);
    player.waitGone("Players_Confirm_Del");
    player.waitFrames(4);
}

// The profile list closed by its select button, back at the title.
void closeList(test::GamePlayer& player) {
    player.clickWidget("Players", 8);
    player.waitGone("Players");
    waitTitle(player);
}

TEST_F(ProfilesRun, DeletedProfilesLeaveTheGreetingAndThePlayersFile) {
    test::GamePlayer player;
    Greeting afterOnlyDeleted;
    Greeting afterCurrentDeleted;
    Greeting afterRestart;
    std::wstring noName;
    std::wstring withName;
    std::vector<std::wstring> listed;

    // Ann, the first profile, from the change text; then deleted, and the list closed.
    waitTitle(player);
    run::clickAt(player, run::changePlayerPoint);
    enterName(player, "Ann");
    player.waitShown("Players");
    deleteSelected(player);
    closeList(player);
    player.act([&] {
        afterOnlyDeleted = greeting();
        noName = text("label_hello_player");
        withName = text("label_hello_player_with_name");
    });
    player.capture("profiles_1");

    // Bob and Cid; Bob, the current one, deleted: the list selects Cid and makes it current.
    run::clickAt(player, run::changePlayerPoint);
    enterName(player, "Bob");
    player.waitShown("Players");
    player.clickWidget("Players", 5);
    enterName(player, "Cid");
    run::clickAt(player, [](int& x, int& y) { return run::profileRowPoint(L"Bob", x, y); });
    deleteSelected(player);
    player.act([&] { listed = test::runningServices()->players.playerNames(); });
    player.capture("profiles_2");
    closeList(player);
    player.act([&] { afterCurrentDeleted = greeting(); });
    player.capture("profiles_3");
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_EQ(afterOnlyDeleted.text, noName) << "no profile is left to greet";
    EXPECT_EQ(afterOnlyDeleted.name, L"");
    EXPECT_EQ(listed, std::vector<std::wstring>{L"Cid"});
    EXPECT_EQ(afterCurrentDeleted.text, withName);
    EXPECT_EQ(afterCurrentDeleted.name, L"Cid");

    // Started again on the same saves.
    waitTitle(player);
    player.act([&] { afterRestart = greeting(); });
    player.capture("profiles_4");
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done());
    EXPECT_EQ(afterRestart.name, L"Cid");
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file((saveFolder() / "players.xml").c_str()));
    std::vector<std::string> names;
    for (const pugi::xml_node& profile : saved.document_element().children("player")) {
        names.emplace_back(profile.attribute("name").value());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Cid"}) << readFile(saveFolder() / "players.xml");
    EXPECT_STREQ(saved.document_element().attribute("current").value(), "Cid");
    EXPECT_EQ(player.pictures(), (std::vector<std::string>{"profiles_1", "profiles_2", "profiles_3", "profiles_4"}));
}

}  // namespace
