// The tutorial pack list over its shipped window and grid files: the tutorial packs as its cards,
// the title that comes and goes with it, and a card opening the level list of its pack. The list
// as a player sees it, its card drawn over the menu's bars, is pictured by the menu cards run
// (cards_tutorial.png).

#include "game/screens/pack_tutorial.h"

#include "options_windows_fixture.h"

#include "engine/ui/label.h"
#include "engine/ui/page_number.h"
#include "game/app/levels.h"
#include "game/app/pack_list.h"

namespace {

using options_fixture::MenuWindowsTest;

class TutorialList : public MenuWindowsTest {
protected:
    JCPackList& packs() { return hub().packs; }

    // A pack of the group without levels or card, under the folder and name.
    JCPack& addPack(std::int32_t group, const std::string& folder, const std::string& name) {
        JCPack& pack = packs().group(group).emplace_back();
        pack.folder = folder;
        pack.group = group;
        pack.properties.setName(name);
        return pack;
    }

    gcWindow_PackTutorial* loadList() {
        load("tutorial_title.xml");
        return load<gcWindow_PackTutorial>("tutorial.xml");
    }
};

TEST_F(TutorialList, TheShippedTutorialPackOpensItsLevels) {
    ASSERT_TRUE(packs().load(&hub().strings, "pack.xml"));
    for (const char* name : {"Levels", "Level_Title"}) {
        add(name, 10);
    }
    gcWindow_PackTutorial* list = loadList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->grid.items.size(), 1u);
    JCPack& tutorial = packs().group(JCPackList::kTutorialGroup).front();
    EXPECT_EQ(tutorial.folder, "tutorial01");
    EXPECT_EQ(list->grid.items.front(), &tutorial);
    EXPECT_EQ(list->grid.pageCount, 1);

    open("Tutorial");
    EXPECT_TRUE(visible("Tutorial_Title"));
    EXPECT_FALSE(list->grid.pageNumber->visible);  // one page: no indicator
    EXPECT_FALSE(list->grid.slideEffect.enabled);

    // A click on the card: the list goes, the pack is current, its level list comes.
    const QEL::JS_TRANSFORM card = tutorial.gui->rootWidget->transform->world();
    click(static_cast<int>(card.position.x), static_cast<int>(card.position.y));
    wait();
    EXPECT_EQ(packs().currentPack(), &tutorial);
    EXPECT_FALSE(visible("Tutorial"));
    EXPECT_FALSE(visible("Tutorial_Title"));
    EXPECT_TRUE(visible("Levels"));
    EXPECT_TRUE(visible("Level_Title"));
}

// Under its rule the card tells the lessons it holds, then how many of them the player has learnt.
TEST_F(TutorialList, TheCardCountsItsLessonsAndThoseLearnt) {
    ASSERT_TRUE(packs().load(&hub().strings, "pack.xml"));
    gcWindow_PackTutorial* list = loadList();
    ASSERT_NE(list, nullptr);
    JCPack& tutorial = packs().group(JCPackList::kTutorialGroup).front();
    ASSERT_EQ(tutorial.levelCount(), 3u);
    const JCProperty* id = tutorial.properties.find("gui_lessons");
    ASSERT_NE(id, nullptr);
    auto* lessons = tutorial.gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(id->intValue());
    ASSERT_NE(lessons, nullptr);
    EXPECT_FALSE(lessons->visible);  // the other packs' cards leave it out

    open("Tutorial");
    EXPECT_TRUE(lessons->visible);
    EXPECT_EQ(lessons->text, L"3 lessons");
    list->hide(true);
    wait();

    tutorial.levelAt(0)->properties.setInt("stars", 3);
    open("Tutorial");
    EXPECT_EQ(lessons->text, L"1 of 3 lessons learnt");
}

TEST_F(TutorialList, TwoPacksMakeTwoPagesAndTheWindowLeavesThePacksToThePackList) {
    for (const char* folder : {"tutorial01", "tutorial02"}) {
        addPack(JCPackList::kTutorialGroup, folder, folder);
    }
    gcWindow_PackTutorial* list = loadList();
    EXPECT_EQ(list->grid.items.size(), 2u);  // one card a page
    EXPECT_EQ(list->grid.pageCount, 2);
    ASSERT_NE(list->grid.pageNumber, nullptr);
    EXPECT_TRUE(list->grid.pageNumber->visible);

    windows().clear();  // deletes the window
    // The packs are still whole (a deleted one would be read after free here).
    const auto& tutorials = packs().group(JCPackList::kTutorialGroup);
    ASSERT_EQ(tutorials.size(), 2u);
    EXPECT_EQ(tutorials.back().properties.find("name")->text(), "tutorial02");
}

TEST_F(TutorialList, AnOrdinaryPackOfTheCardsNameIsPreferred) {
    JCPack& ordinary = addPack(JCPackList::kNormalGroup, "pack09", "shared");
    addPack(JCPackList::kTutorialGroup, "tutorial08", "lessons");
    addPack(JCPackList::kTutorialGroup, "tutorial09", "shared");
    for (const char* name : {"Levels", "Level_Title"}) {
        add(name, 10);
    }
    gcWindow_PackTutorial* list = loadList();
    open("Tutorial");

    JCPack& sharedCard = packs().group(JCPackList::kTutorialGroup)[1];
    list->onItemClicked(&sharedCard);
    EXPECT_EQ(packs().currentPack(), &ordinary);
    wait();
    EXPECT_FALSE(visible("Tutorial"));
    EXPECT_TRUE(visible("Levels"));

    // A click while the list is hidden still selects and opens.
    list->onItemClicked(&packs().group(JCPackList::kTutorialGroup)[0]);
    EXPECT_EQ(packs().currentPack(), &packs().group(JCPackList::kTutorialGroup)[0]);
    EXPECT_FALSE(visible("Tutorial"));
}

}  // namespace
