// The title screen and its greeting line from their shipped window files: play and options ask for
// a name without a profile (a taken name keeps OK disabled), a new profile is made, selected and
// saved and the fade leads to the packs; exit asks first; the greeting follows the profile; the
// change text lights up under the pointer and opens the profile list or the name entry.
#include "game/screens/title.h"

#include "game/screens/window_factory.h"

#include "engine/graphics/font.h"
#include "engine/ui/button.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/linebox.h"
#include "game/app/game_profile.h"
#include "title_screens_fixture.h"

#include <fstream>
#include <sstream>

namespace {

using title_screens::ShippedWindows;

// Where the shipped title's buttons and the name entry's buttons stand.
constexpr int kPlayX = 512, kPlayY = 480;
constexpr int kOptionsX = 512, kOptionsY = 552;
constexpr int kExitX = 512, kExitY = 624;
constexpr int kOkX = 392, kOkY = 476;
constexpr int kYesX = 392, kYesY = 460;
constexpr int kNoX = 632, kNoY = 460;

class TitleScreen : public ShippedWindows {
protected:
    void SetUp() override {
        ShippedWindows::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        title_ = load<gcWindow_Title>("title.xml");
        top_ = load<gcWindow_TitleTop>("title_top.xml");
        entry_ = load<JCWindow_Editbox>("players_editbox.xml");
        load<JCWindow_Confirm>("confirm_exit.xml");
        load("fade_transition.xml");
        ASSERT_NE(title_, nullptr);
        ASSERT_NE(top_, nullptr);
        ASSERT_NE(entry_, nullptr);
        // The screens that follow, as plain windows.
        for (const char* name : {"Packs", "Players", "Options"}) {
            addPlain(name);
        }
    }

    void addPlain(const std::string& name) {
        pugi::xml_document document;
        const std::string xml = "<w _type=\"G_WINDOW_SIMPLE\" _name=\"" + name +
                                "\" _typeOpen=\"SH_MOMENTAL\" _typeClose=\"SH_MOMENTAL\"/>";
        ASSERT_TRUE(document.load_string(xml.c_str()));
        JCWindow* window = windows().createWindow(document);
        ASSERT_NE(window, nullptr);
        window->manager = &windows();
        windows().loaded.push_back(window);
    }

    void openTitle() {
        for (JCWindow* window : windows().loaded) {
            window->onRefresh();
        }
        windows().show("Title");
        settle();
        ASSERT_TRUE(visible("Title"));
        ASSERT_TRUE(visible("Title_Top"));
    }

    // A key press with the character it types, then its release, as the game passes them on.
    void key(std::int32_t virtualKey, wchar_t character = 0) {
        input_.onKeyDown(virtualKey, static_cast<char32_t>(character));
        windows().onMouseDown(virtualKey);
        input_.age();
        input_.onKeyUp(virtualKey);
        windows().onMouseUp(virtualKey);
        input_.age();
    }
    void type(const std::wstring& text) {
        for (const wchar_t c : text) {
            key(c >= L'a' && c <= L'z' ? c - L'a' + 'A' : c, c);
        }
    }
    void erase(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            key(0x08);  // backspace
        }
    }
    bool okEnabled() const { return entry_->okButton->state != QEL::JC_GUI_BUTTON5::DISABLED; }

    // A profile that is not current.
    void addOtherPlayer(const std::wstring& name) {
        auto* player = static_cast<gcPlayer*>(hub().players.addPlayer(std::make_unique<gcPlayer>()));
        player->setName(name);
    }

    std::string savedPlayers() const {
        std::ifstream in(gcAppContext::instance()->savePath() + "players.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    gcWindow_Title* title_ = nullptr;
    gcWindow_TitleTop* top_ = nullptr;
    JCWindow_Editbox* entry_ = nullptr;
};

TEST_F(TitleScreen, FirstPlayAsksForANameThenFadesToThePacks) {
    addOtherPlayer(L"Ann");  // a profile exists, none is current
    ASSERT_NO_FATAL_FAILURE(openTitle());
    clickAt(kPlayX, kPlayY);
    settle();
    ASSERT_TRUE(visible("Players_EditBox"));
    EXPECT_FALSE(visible("Fade_Transition"));

    // A taken name keeps OK disabled and shows why.
    type(L"Ann");
    EXPECT_EQ(entry_->text(), L"Ann");
    EXPECT_FALSE(okEnabled());
    EXPECT_TRUE(entry_->errorLabel->visible);
    erase(3);
    type(L"Bea");
    EXPECT_TRUE(okEnabled());
    EXPECT_FALSE(entry_->errorLabel->visible);

    clickAt(kOkX, kOkY);
    const JCPlayer* current = hub().players.current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->name(), L"Bea");
    EXPECT_NE(savedPlayers().find("Bea"), std::string::npos) << "saved at once";
    EXPECT_TRUE(visible("Fade_Transition"));

    // Once the fade is up the title goes and the packs open; then the fade clears.
    settle();
    EXPECT_TRUE(visible("Packs"));
    EXPECT_FALSE(visible("Title"));
    EXPECT_FALSE(visible("Title_Top"));
    EXPECT_FALSE(visible("Fade_Transition"));
    EXPECT_FALSE(windows().find("Fade_Transition")->closures.onShown);
}

TEST_F(TitleScreen, PlayWithAProfileFadesAndCancelledEntriesChangeNothing) {
    // Options without a profile asks too; cancel makes nothing.
    ASSERT_NO_FATAL_FAILURE(openTitle());
    clickAt(kOptionsX, kOptionsY);
    settle();
    ASSERT_TRUE(visible("Players_EditBox"));
    type(L"Cid");
    clickAt(632, 476);  // cancel
    settle();
    EXPECT_FALSE(visible("Players_EditBox"));
    EXPECT_EQ(hub().players.current(), nullptr);
    EXPECT_FALSE(visible("Options"));

    // Options with a name: the profile, then the options.
    clickAt(kOptionsX, kOptionsY);
    settle();
    type(L"Cid");
    clickAt(kOkX, kOkY);
    settle();
    ASSERT_NE(hub().players.current(), nullptr);
    EXPECT_TRUE(visible("Options"));
    close("Options");

    // With a profile play goes straight to the fade.
    clickAt(kPlayX, kPlayY);
    EXPECT_FALSE(visible("Players_EditBox"));
    EXPECT_TRUE(visible("Fade_Transition"));
    settle();
    EXPECT_TRUE(visible("Packs"));
    EXPECT_FALSE(visible("Title"));
}

TEST_F(TitleScreen, ExitAsksAndOnlyYesEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(openTitle());
    QEL::appSettings().running = true;
    clickAt(kExitX, kExitY);
    settle();
    ASSERT_TRUE(visible("Confirm_Exit"));
    clickAt(kNoX, kNoY);
    settle();
    EXPECT_FALSE(visible("Confirm_Exit"));
    EXPECT_TRUE(QEL::appSettings().running);
    EXPECT_TRUE(visible("Title"));

    clickAt(kExitX, kExitY);
    settle();
    clickAt(kYesX, kYesY);
    EXPECT_FALSE(QEL::appSettings().running);
}

TEST_F(TitleScreen, GreetingFollowsTheProfileAndShowsALongNameCut) {
    top_->onRefresh();
    EXPECT_EQ(top_->greeting, hub().strings.getWide("label_hello_player"));
    EXPECT_TRUE(top_->playerName.empty());

    gcPlayer* player = game_->createPlayer(L"Ann");
    ASSERT_EQ(hub().players.current(), player);
    top_->onRefresh();
    EXPECT_EQ(top_->greeting, hub().strings.getWide("label_hello_player_with_name"));
    EXPECT_EQ(top_->playerName, L"Ann");
    EXPECT_NE(top_->greeting.find(L"%s"), std::wstring::npos);

    // A name edited by hand, long and with control characters, is shown on one line and cut to
    // what the name entry takes; the profile keeps it.
    const std::wstring edited = L"Ro\nw\tan\x7f" + std::wstring(100000, L'x');
    player->setName(edited);
    top_->onRefresh();
    ASSERT_NO_FATAL_FAILURE(openTitle());
    ASSERT_NO_FATAL_FAILURE(drawFrame());
    const std::wstring printed = top_->bigStyle.font->text();
    EXPECT_NE(printed.find(L"Rowan" + std::wstring(11, L'x')), std::wstring::npos) << printed.size();
    EXPECT_EQ(printed.find(std::wstring(12, L'x')), std::wstring::npos);
    EXPECT_EQ(player->name(), edited);
}

TEST_F(TitleScreen, ChangeTextHighlightsInsideItsBox) {
    // Fixed metrics: the anchor at (512, 62), half width 100.5, half line height 10 and a big
    // line 40 high; the box is 411 < x < 612 and 59 < y < 119.
    QEL::JC_WFONT big;
    big.setLineHeight(40);
    top_->bigStyle.font = &big;
    top_->halfChangeWidth = 100.5f;
    top_->halfLineHeight = 10.0f;
    ASSERT_NO_FATAL_FAILURE(openTitle());
    struct Case {
        int x;
        int y;
        bool highlighted;
    };
    const Case cases[] = {
        {512, 90, true},  {411, 90, false}, {412, 90, true},  {611, 90, true},  {612, 90, false},
        {512, 59, false}, {512, 60, true},  {512, 118, true}, {512, 119, false}, {300, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        moveTo(c.x, c.y);
        EXPECT_EQ(top_->highlighted(), c.highlighted);
        EXPECT_EQ(top_->changeColor, c.highlighted ? top_->highlightColor : top_->normalColor);
    }
    EXPECT_NE(top_->highlightColor, top_->normalColor);

    // A modal window over it: back to normal, and the pointer does not light it up meanwhile.
    moveTo(512, 90);
    ASSERT_TRUE(top_->highlighted());
    windows().show("Confirm_Exit", true);
    settle(2);
    EXPECT_FALSE(top_->highlighted());
    EXPECT_TRUE(top_->inputBlocked());
    top_->onMouseMove();
    EXPECT_FALSE(top_->highlighted());
    close("Confirm_Exit");
    EXPECT_FALSE(top_->inputBlocked());
    top_->bigStyle.font = nullptr;
}

TEST_F(TitleScreen, ReleasingOnTheChangeTextOpensTheEntryOrThePlayers) {
    ASSERT_NO_FATAL_FAILURE(openTitle());
    const QEL::JS_VECTOR2 p = top_->textPosition();
    const int x = static_cast<int>(p.x);
    const int y = static_cast<int>(p.y + top_->bigStyle.font->lineHeight());  // on the change text
    ASSERT_TRUE(top_->isOverChangeText(x, y));

    // Not highlighted: nothing.
    top_->changeColor = top_->normalColor;
    input_.onKeyUp(kLeftButton);
    top_->onMouseUp(kLeftButton);
    settle(2);
    EXPECT_FALSE(visible("Players_EditBox"));
    EXPECT_FALSE(visible("Players"));

    // Without a profile: the name entry, and a name makes, selects and saves the profile, then
    // the profile list opens.
    clickAt(x, y);
    settle();
    ASSERT_TRUE(visible("Players_EditBox"));
    EXPECT_FALSE(visible("Players"));
    type(L"Dee");
    clickAt(kOkX, kOkY);
    settle();
    ASSERT_NE(hub().players.current(), nullptr);
    EXPECT_EQ(hub().players.current()->name(), L"Dee");
    EXPECT_NE(savedPlayers().find("Dee"), std::string::npos);
    EXPECT_TRUE(visible("Players"));
    close("Players");

    // With a profile: the list at once.
    clickAt(x, y);
    EXPECT_TRUE(visible("Players"));
    EXPECT_FALSE(visible("Players_EditBox"));

    // Hovered and greeted by name: the picture of the greeting line.
    for (JCWindow* window : windows().loaded) {
        window->onRefresh();
    }
    close("Players");
    moveTo(x, y);
    ASSERT_NO_FATAL_FAILURE(writePicture("title_greeting"));
}

TEST(TitleWindows, RegisteredUnderTheirTypesOnly) {
    std::unique_ptr<JCWindow> title(JCWindowRegistry::create("GG_WINDOW_TITLE"));
    std::unique_ptr<JCWindow> top(JCWindowRegistry::create("GG_WINDOW_TITLE_TOP"));
    EXPECT_NE(dynamic_cast<gcWindow_Title*>(title.get()), nullptr);
    EXPECT_NE(dynamic_cast<gcWindow_TitleTop*>(top.get()), nullptr);
    for (const char* text : {R"(<w _type="GG_WINDOW_TITLE" _name="Title"/>)", R"(<w _type="GG_WINDOW_TITLE_TOP" _name="Title_Top"/>)"}) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(text));
        std::unique_ptr<JCWindow> made(createWindowFromXml(document));
        EXPECT_EQ(made, nullptr) << "the game's creator leaves them to the registry";
    }
}

TEST(PlayerNameFree, TrueOnlyForNamesNoProfileHas) {
    JCPlayerManager& players = gcAppContext::instance()->services()->players;
    players.clear();
    EXPECT_TRUE(playerNameFree(L"Ann"));
    players.addPlayer(std::make_unique<gcPlayer>())->setName(L"Ann");
    EXPECT_FALSE(playerNameFree(L"Ann"));
    EXPECT_TRUE(playerNameFree(L"ann"));
    EXPECT_TRUE(playerNameFree(L"Anna"));
    players.clear();
}

}  // namespace
