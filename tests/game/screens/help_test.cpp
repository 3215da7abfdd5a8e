// The help windows over their shipped window and pages files: the topic buttons from the
// settings, the cards and their page turning, the jump from the solving help to the tutorial list
// and the plain help window.

#include "game/screens/help.h"

#include "options_windows_fixture.h"

#include "engine/ui/label.h"
#include "engine/ui/page_number.h"
#include "game/screens/window_factory.h"

#include <pugixml.hpp>

#include <memory>

namespace {

using options_fixture::MenuWindowsTest;

// The help files are loaded as gcWindow_HelpEx in SetUp. The window names are the ones Pictures
// opens and draws one by one.
const char* const kHelpFiles[] = {"help.xml", "help_solving.xml", "help_gameplay.xml", "help_tipstricks.xml"};
const char* const kHelpWindows[] = {"Help", "Help_Solving", "Help_Gameplay", "Help_TipsTricks"};

class HelpWindows : public MenuWindowsTest {
protected:
    void SetUp() override {
        MenuWindowsTest::SetUp();
        // If the base setup failed fatally, no windows are loaded.
        if (HasFatalFailure()) {
            return;
        }
        for (const char* file : kHelpFiles) {
            load<gcWindow_HelpEx>(file);
        }
        // Options and the fade are loaded because the help buttons lead to Options and the solving
        // card goes through Fade_Transition.
        load("options.xml");
        load("fade_transition.xml");
    }

    // dynamic_cast yields null when the window found is not a gcWindow_HelpEx.
    gcWindow_HelpEx* help(const std::string& name) { return dynamic_cast<gcWindow_HelpEx*>(windows().find(name)); }

    // A help window made from a description of the test's own, over a shipped pages file.
    template <typename Window>
    std::unique_ptr<Window> describe(const std::string& xml) {
        // A parse failure is only reported, and the window is still built from the empty document.
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(xml.c_str()));
        auto window = std::make_unique<Window>();
        window->loadDescription(document.first_child());
        window->layout();
        // The window is not pushed into the manager's loaded list; the returned unique_ptr alone
        // owns it.
        window->manager = &windows();
        return window;
    }

    static std::wstring labelText(JCPagesItem* card, std::int32_t id) {
        auto* label = card->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(id);
        return label != nullptr ? label->text : std::wstring(L"<none>");
    }
};

// The same id leads to different places per window: 4 gives nothing in Help but goes back to Help
// from Help_Gameplay.
TEST_F(HelpWindows, TheButtonsLeadWhereTheSettingsSay) {
    struct Case {
        const char* window;
        std::int32_t id;
        const char* target;
    };
    const Case cases[] = {
        {"Help", 5, "Help_Solving"},          {"Help", 6, "Help_Gameplay"},        {"Help", 7, "Help_TipsTricks"},
        {"Help", 3, "Options"},               {"Help", 4, ""},                     {"Help", 0, ""},
        {"Help_Gameplay", 3, "Options"},      {"Help_Gameplay", 4, "Help"},        {"Help_Gameplay", 7, "Help_TipsTricks"},
        {"Help_Solving", 4, "Help"},          {"Help_TipsTricks", 5, "Help_Solving"}, {"Help_TipsTricks", 20, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(help(c.window)->targetOf(c.id), c.target) << c.window << " " << c.id;
    }

    // Keys missing from the settings match nothing, widget 0 included.
    auto partial = describe<gcWindow_HelpEx>(
        R"(<w _name="Help_Partial"><settings><param key="gui_close" value="3"/><param key="gui_tips" value=""/></settings></w>)");
    EXPECT_EQ(partial->targetOf(0), "");
    // gui_close gives only the id 3, yet its target is Options, which appears nowhere in these
    // settings.
    EXPECT_EQ(partial->targetOf(3), "Options");
}

TEST_F(HelpWindows, AButtonHidesTheWindowAndShowsItsTarget) {
    open("Help");
    click(272, 505);  // solving
    settle();
    EXPECT_FALSE(visible("Help"));
    EXPECT_TRUE(visible("Help_Solving"));

    click(512, 210);  // the gameplay tab
    settle();
    EXPECT_TRUE(visible("Help_Gameplay"));
    click(632, 622);  // close: back to the options
    settle();
    EXPECT_FALSE(visible("Help_Gameplay"));
    EXPECT_TRUE(visible("Options"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"Options"}));

    open("Help_TipsTricks");
    click(392, 622);  // back to the menu
    settle();
    // Back from tips and tricks shows Help over Options, which stays below it.
    EXPECT_EQ(stack(), (std::vector<std::string>{"Help", "Options"}));
}

TEST_F(HelpWindows, CardsAreLocalisedAndTurnThroughTheIndicator) {
    gcWindow_HelpEx* solving = help("Help_Solving");
    // Three cards on three pages means one card per page, while Help's cards fit on a single page.
    ASSERT_EQ(solving->grid.items.size(), 3u);
    EXPECT_EQ(solving->grid.pageCount, 3);
    EXPECT_EQ(labelText(solving->grid.items[0], 2), L"How the clues read");
    ASSERT_NE(solving->grid.pageNumber, nullptr);
    EXPECT_EQ(solving->grid.pageNumber->id(), 20);
    EXPECT_EQ(help("Help")->grid.pageCount, 1);
    // On the desktop the cards do not follow a drag.
    EXPECT_FALSE(solving->grid.slideEffect.enabled);

    open("Help_Solving");
    EXPECT_TRUE(solving->grid.pageNumber->visible);
    // The indicator's next button sits 150 to the right of the centre and its previous button 150
    // to the left; 60 frames let each page turn finish.
    click(512 + 150, 538);  // the indicator's next button
    frames(60);
    EXPECT_EQ(solving->grid.currentPage, 1);
    click(512 + 150, 538);
    frames(60);
    click(512 + 150, 538);  // no page after the last
    frames(60);
    EXPECT_EQ(solving->grid.currentPage, 2);
    click(512 - 150, 538);
    frames(60);
    EXPECT_EQ(solving->grid.currentPage, 1);
    EXPECT_TRUE(visible("Help_Solving"));
}

TEST_F(HelpWindows, AnUnknownLabelKeyShowsTheKeyAndDragTurnsOnlyOnTheMobilePlatforms) {
    // Setting the platform to android turns the drag on for the plain window made afterwards.
    context_->edition().setString("platform", "android");
    auto window = describe<gcWindow_Help>(
        R"(<w _name="Plain"><pages file="data/share/main/pages help_tips.xml" gui="0"/></w>)");
    EXPECT_TRUE(window->grid.slideEffect.enabled);
    EXPECT_EQ(window->grid.pageNumber, nullptr);
    EXPECT_EQ(labelText(window->grid.items[0], 2), L"Start with the big numbers");

    // With the strings cleared, the card's label shows its key as it stands in the pages file.
    hub().strings.clear();
    auto unknown = describe<gcWindow_Help>(
        R"(<w _name="Plain"><pages file="data/share/main/pages help_tips.xml" gui="0"/></w>)");
    EXPECT_EQ(labelText(unknown->grid.items[0], 2), L"help_tip_big_title");
}

// A card of the gameplay help changes nothing, while a card of the solving help starts the fade to
// the tutorial list.
TEST_F(HelpWindows, ACardOfTheSolvingHelpLeadsToTheTutorialList) {
    for (const char* name : {"GP_Menu", "Title", "Tutorial"}) {
        add(name, 10);
    }
    windows().show("GP_Menu", true);
    windows().show("Title", true);
    open("Help_Gameplay");
    help("Help_Gameplay")->onItemClicked(help("Help_Gameplay")->grid.items[0]);
    settle();
    EXPECT_TRUE(visible("Help_Gameplay"));
    EXPECT_FALSE(visible("Fade_Transition"));
    help("Help_Gameplay")->hide(true);
    settle();

    open("Help_Solving");
    click(512, 398);  // the card on the current page
    // After two frames the fade is up while the menu is still visible, so the windows below close
    // under its cover.
    frames(2);
    EXPECT_TRUE(visible("Fade_Transition"));
    EXPECT_TRUE(visible("GP_Menu"));
    settle();
    settle();
    EXPECT_FALSE(visible("GP_Menu"));
    EXPECT_FALSE(visible("Title"));
    EXPECT_FALSE(visible("Help_Solving"));
    EXPECT_TRUE(visible("Tutorial"));
    EXPECT_FALSE(visible("Fade_Transition"));
    EXPECT_FALSE(windows().find("Fade_Transition")->closures.onShown);
}

// The factory makes a gcWindow_Help under its type. Button 3 and a card click leave it open, and
// only kCloseId hides it. The momentary transition lets one update finish the hide.
TEST_F(HelpWindows, ThePlainHelpClosesOnButtonTwoOnly) {
    pugi::xml_document made;
    ASSERT_TRUE(made.load_string(R"(<w _type="GG_WINDOW_HELP" _name="Plain"/>)"));
    std::unique_ptr<JCWindow> fromFactory(createWindowFromXml(made));
    EXPECT_NE(dynamic_cast<gcWindow_Help*>(fromFactory.get()), nullptr);

    auto window = describe<gcWindow_Help>(
        R"(<w _name="Plain" _typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL"><pages file="data/share/main/pages help_menu.xml"/></w>)");
    window->show(true);
    window->onButtonClicked(3);
    window->onItemClicked(window->grid.items[0]);
    EXPECT_TRUE(window->shown);
    window->onButtonClicked(gcWindow_Help::kCloseId);
    window->update();
    EXPECT_FALSE(window->shown);
}

TEST_F(HelpWindows, Pictures) {
    for (const char* name : kHelpWindows) {
        open(name);
        ASSERT_NO_FATAL_FAILURE(writePicture(name));
        // Each window is hidden and settled before the next opens, so every picture holds one help
        // window only.
        windows().find(name)->hide(true);
        settle();
    }
}

}  // namespace
