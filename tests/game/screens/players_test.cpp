// The profile list from its shipped window file over the game object: filling and selecting, the
// profile limit of the list, adding through the name entry, deleting the current profile and
// another one after the confirmation with the name, choosing a profile, and a picture of it.

#include "menu_windows_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/linebox.h"
#include "engine/ui/listbox.h"
#include "game/screens/confirm_ex.h"
#include "game/screens/players.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using QEL::JC_GUI_BUTTON5;

class PlayersWindow : public menu_fixture::MenuWindowsTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MenuWindowsTest::SetUp());
        players_ = load<gcWindow_Players>("players.xml");
        confirm_ = load<gcWindow_ConfirmEx>("players_confirm_del.xml");
        ASSERT_NE(players_, nullptr);
        ASSERT_NE(confirm_, nullptr);
        entry_ = addNameEntry();
        ASSERT_NE(entry_, nullptr);
        add("Title");
        ASSERT_NE(players_->list, nullptr);
        ASSERT_NE(players_->addButton, nullptr);
        ASSERT_NE(players_->deleteButton, nullptr);
    }

    // Profiles made by the game, the first one current.
    void make(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names) {
            ASSERT_NE(game_->createPlayer(name), nullptr);
        }
    }
    void open() {
        windows().show("Players", true);
        settleTransitions();
    }
    std::vector<std::wstring> rows() const { return players_->list->rows; }
    std::wstring selected() const {
        const wchar_t* text = players_->list->selectedText();
        return text != nullptr ? text : L"<none>";
    }
    std::wstring current() const {
        const JCPlayer* player = context_->services()->players.current();
        return player != nullptr ? player->name() : L"<none>";
    }
    bool saved() const { return std::filesystem::exists(context_->savePath() + JCPlayerManager::fileName); }

    // Types a name into the entry and answers OK.
    void addThroughEntry(const std::wstring& name) {
        players_->onButtonClicked(gcWindow_Players::kAddId);
        ASSERT_TRUE(visible("Players_EditBox"));
        entry_->lineBox->text = name;
        entry_->onButtonClicked(JCWindow_Editbox::kOkId);
        settleTransitions();
    }
    // Asks to delete the selected profile and answers.
    void deleteSelected(bool yes) {
        players_->onButtonClicked(gcWindow_Players::kDeleteId);
        ASSERT_TRUE(visible("Players_Confirm_Del"));
        confirm_->onButtonClicked(yes ? JCWindow_Confirm::kYesId : JCWindow_Confirm::kNoId);
        settleTransitions();
    }

    gcWindow_Players* players_ = nullptr;
    gcWindow_ConfirmEx* confirm_ = nullptr;
    JCWindow_Editbox* entry_ = nullptr;
};

TEST_F(PlayersWindow, ShowingListsEveryProfileAndSelectsTheCurrentOne) {
    make({L"Ann", L"Bob", L"Cid"});
    context_->services()->players.selectByName(L"Bob");
    open();
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Ann", L"Bob", L"Cid"}));
    EXPECT_EQ(selected(), L"Bob");
    EXPECT_EQ(players_->deleteButton->state, JC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(players_->addButton->state, JC_GUI_BUTTON5::NORMAL);

    // Without a current profile the first row is selected; without profiles none, and delete
    // is disabled.
    hub().players.removePlayer(L"Bob");
    windows().findVisible("Players")->hide(true);
    settleTransitions();
    open();
    EXPECT_EQ(selected(), L"Ann");
    hub().players.clear();
    windows().findVisible("Players")->hide(true);
    settleTransitions();
    open();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(selected(), L"<none>");
    EXPECT_EQ(players_->deleteButton->state, JC_GUI_BUTTON5::DISABLED);
    players_->onButtonClicked(gcWindow_Players::kDeleteId);
    EXPECT_FALSE(visible("Players_Confirm_Del"));
}

TEST_F(PlayersWindow, TheListsLimitDisablesAddUntilAProfileIsDeleted) {
    const std::uint32_t limit = players_->list->maximumRows;
    ASSERT_EQ(limit, 6u);  // the shipped list's MAX_ROW
    make({L"P1", L"P2", L"P3", L"P4", L"P5"});
    open();
    EXPECT_EQ(players_->addButton->state, JC_GUI_BUTTON5::NORMAL);
    addThroughEntry(L"P6");
    EXPECT_EQ(rows().size(), limit);
    EXPECT_EQ(players_->addButton->state, JC_GUI_BUTTON5::DISABLED);
    // At the limit add opens no entry: a seventh profile could never be listed here.
    players_->onButtonClicked(gcWindow_Players::kAddId);
    EXPECT_FALSE(visible("Players_EditBox"));
    EXPECT_EQ(hub().players.size(), limit);

    deleteSelected(true);
    EXPECT_EQ(rows().size(), limit - 1);
    EXPECT_EQ(players_->addButton->state, JC_GUI_BUTTON5::NORMAL);
}

TEST_F(PlayersWindow, AddingKeepsTheCurrentProfileSelectsTheNewNameAndSaves) {
    make({L"Ann"});
    open();
    EXPECT_FALSE(saved());
    addThroughEntry(L"Zoe");
    EXPECT_EQ(current(), L"Ann");
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Ann", L"Zoe"}));
    EXPECT_EQ(selected(), L"Zoe");
    EXPECT_TRUE(saved());

    // The entry takes at most 15 characters and refuses a name that is taken.
    players_->onButtonClicked(gcWindow_Players::kAddId);
    ASSERT_TRUE(entry_->validator);
    EXPECT_EQ(entry_->lineBox->maxLength, 15);
    EXPECT_FALSE(entry_->validator(L"Zoe"));
    EXPECT_TRUE(entry_->validator(L"Zed"));
    // Cancel adds nothing.
    entry_->onButtonClicked(JCWindow_Editbox::kCancelId);
    settleTransitions();
    EXPECT_EQ(hub().players.size(), 2u);
}

TEST_F(PlayersWindow, TheFirstProfileAddedBecomesCurrent) {
    open();
    addThroughEntry(L"Ann");
    EXPECT_EQ(current(), L"Ann");
    EXPECT_EQ(selected(), L"Ann");
    EXPECT_EQ(players_->deleteButton->state, JC_GUI_BUTTON5::NORMAL);
}

TEST_F(PlayersWindow, DeletingAsksWithTheNameAndRemovesOnlyOnYes) {
    make({L"Ann", L"Bob"});
    open();
    players_->list->selectText(L"Bob");
    players_->onButtonClicked(gcWindow_Players::kDeleteId);
    ASSERT_TRUE(visible("Players_Confirm_Del"));
    EXPECT_EQ(confirm_->extraText, L"Bob");
    confirm_->onButtonClicked(JCWindow_Confirm::kNoId);
    settleTransitions();
    EXPECT_EQ(hub().players.size(), 2u);
    EXPECT_FALSE(saved());

    // Another profile than the current one: the current one stays and is selected again.
    players_->list->selectText(L"Bob");
    deleteSelected(true);
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Ann"}));
    EXPECT_EQ(current(), L"Ann");
    EXPECT_EQ(selected(), L"Ann");
    EXPECT_TRUE(saved());
}

TEST_F(PlayersWindow, DeletingTheCurrentProfileLeavesNoneUntilOneIsChosen) {
    make({L"Ann", L"Bob", L"Cid"});
    open();
    ASSERT_EQ(selected(), L"Ann");
    deleteSelected(true);
    EXPECT_EQ(current(), L"<none>");
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Bob", L"Cid"}));
    EXPECT_EQ(selected(), L"Bob");

    // Choose: the window closes, the chosen profile becomes current and the title shows again.
    players_->list->selectText(L"Cid");
    players_->onButtonClicked(gcWindow_Players::kSelectId);
    settleTransitions();
    EXPECT_EQ(current(), L"Cid");
    EXPECT_FALSE(visible("Players"));
    EXPECT_TRUE(visible("Title"));
}

TEST_F(PlayersWindow, AStoredNameIsListedAndAskedAboutAsItStands) {
    // Names from the players file may hold what the entry refuses.
    addPlayer(L"50%s%d");
    open();
    ASSERT_EQ(selected(), L"50%s%d");
    players_->onButtonClicked(gcWindow_Players::kDeleteId);
    EXPECT_EQ(confirm_->extraText, L"50%s%d");
}

TEST_F(PlayersWindow, TheListAndTheDeleteQuestionAreDrawn) {
    make({L"Hana", L"Jonas", L"Mireille"});
    players_->activate();
    confirm_->activate();
    open();
    players_->list->selectText(L"Jonas");
    players_->updateDeleteButton();
    ASSERT_NO_FATAL_FAILURE(renderTo("players"));
    // The list's paper sheet lies under the names, inside the card.
    const test::Rgb sheet = screen_.at(512 - 200, 384 + 100);
    EXPECT_GT(sheet.r, 200);

    players_->onButtonClicked(gcWindow_Players::kDeleteId);
    settleTransitions();
    ASSERT_NO_FATAL_FAILURE(renderTo("players_confirm_del"));
    // The name is drawn in vermilion around the card's middle.
    bool vermilion = false;
    for (int x = 440; x < 584 && !vermilion; ++x) {
        const test::Rgb c = screen_.at(x, 384);
        vermilion = c.r > 150 && c.g < 110 && c.b < 100;
    }
    EXPECT_TRUE(vermilion);
}

}  // namespace
