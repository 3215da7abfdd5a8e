// The ready-made windows loaded from window files through a real window manager and driven with a
// real input state: the confirmation's answers and its formatted message, the text entry's
// validation, refusals, OK state and error label, and the plain window.
#include "engine/ui/dialogs.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/linebox.h"
#include "engine/ui/window_manager.h"
#include "quad_widget_fixture.h"

namespace {

using sprite_fixture::Picture;

// The text entry is made by the game's factory; the tests register it under a type of their own.
const JS_WINDOW_TYPE_REGISTRAR<JCWindow_Editbox> kEditboxRegistrar("TEST_DIALOG_EDITBOX");
// Registered under the type named by the `_type` of `simple.xml`, so that `loadWindow` builds a
// `JCWindow_Simple` from that file.
const JS_WINDOW_TYPE_REGISTRAR<JCWindow_Simple> kSimpleRegistrar("TEST_DIALOG_SIMPLE");

// Buttons of 40 x 40 frames at x = 100, 200 and 300 (y 100); the window stands at the origin and
// opens and closes at once.
std::string button(int id, int x) {
    return "<BUTTON5 ID=\"" + std::to_string(id) + "\" TEXTURE=\"fixture button.png\" POSITION=\"" +
           std::to_string(x) + " 100\"/>";
}
// The text goes into the attribute as it stands, so a text holding a quote or an ampersand would
// not make valid XML.
std::string label(int id, const std::string& text) {
    return "<WLABEL ID=\"" + std::to_string(id) + "\" FONT=\"fixture glyphs.xml\" FONT_TEXTURE=\"fixture glyphs.png\" TEXT=\"" +
           text + "\" POSITION=\"200 50\"/>";
}
std::string window(const std::string& type, const std::string& name, const std::string& gui,
                   const std::string& extra = "") {
    // `_type` picks the class that `loadWindow` builds, and `_name` is the name that `show`,
    // `showConfirm` and `findVisible` look up. `extra` lands inside the window element after the
    // GUI block, which is where the text entry's `settings` element goes.
    return "<window _type=\"" + type + "\" _name=\"" + name +
           "\" _typeOpen=\"SH_MOMENTAL\" _typeClose=\"SH_MOMENTAL\" _typePos=\"POS_IN_PIX\" _position=\"0 0\"><GUI>" +
           gui + "</GUI>" + extra + "</window>";
}

// Writes every window file used below into the fixture's resources and drives a single window
// manager. All tests load windows from those files into that manager.
class Dialogs : public quad_widget_fixture::WidgetFixture {
protected:
    void SetUp() override {
        QEL::appSettings();  // made before the fixture points the engine objects anywhere
        WidgetFixture::SetUp();
        // If the base setup failed fatally, nothing is left to write files into.
        if (HasFatalFailure()) {
            return;
        }
        writePicture("button.png", Picture(200, 40, 0xFF808080u));
        writePicture("field.png", Picture(120, 30, 0xFFF0E8D8u));
        writePicture("glyphs.png", Picture(64, 16, 0xFFFFFFFFu));
        writeText("glyphs.xml", quad_widget_fixture::kFont);
        // Label 2 is the message, holding one `%d` and one `%s`. Buttons 3, 4 and 5 at x = 100,
        // 200 and 300 answer yes, no and cancel, as the case table below shows.
        writeText("confirm.xml",
                  window("G_WINDOW_CONFIRM", "Confirm_Buy",
                         label(2, "Buy for %d coins? %s") + button(3, 100) + button(4, 200) + button(5, 300)));
        // Widget 2 is an image, not a label, so the confirmation finds no message.
        writeText("confirm_bare.xml", window("G_WINDOW_CONFIRM", "Confirm_Bare", "<IMAGE ID=\"2\"/>"));
        const std::string lineBox =
            "<LINEBOX ID=\"2\" TEXTURE=\"fixture field.png\" FONT=\"fixture glyphs.xml\" "
            "FONT_TEXTURE=\"fixture glyphs.png\" POSITION=\"200 200\" FONT_COLOR=\"255 1 2 3\"/>";
        // The line box is widget 2. Button 3 at x = 100 is OK, button 4 at x = 200 is cancel, and
        // label 5 is the error label. The settings colours are ARGB hex; the lower-case "ff801010"
        // reads back as 0xFF801010.
        writeText("entry.xml", window("TEST_DIALOG_EDITBOX", "Entry",
                                      lineBox + button(3, 100) + button(4, 200) + label(5, "abc"),
                                      "<settings text_color=\"FF101010\" text_color_error=\"ff801010\"/>"));
        // Only the cancel button is given, so the line box, the OK button and the error label all
        // stay null.
        writeText("entry_bare.xml", window("TEST_DIALOG_EDITBOX", "EntryBare", button(4, 200)));
        writeText("simple.xml", window("TEST_DIALOG_SIMPLE", "Simple", button(3, 100)));
        registerGroup();
        // A fixed step for every update call, so openings, closings and animations advance the
        // same way in each run.
        QEL::gEngineCallbacks.frameTime = 0.125f;
    }

    template <class Window>
    Window* load(const std::string& file) {
        // The cast yields null when the file builds a window of another class. `EXPECT` lets the
        // test go on, so callers check the result themselves.
        auto* loaded = dynamic_cast<Window*>(manager.loadWindow(resourceName(file)));
        EXPECT_NE(loaded, nullptr) << file;
        return loaded;
    }
    // Shows the window and lets its opening end.
    void open(const std::string& name) {
        // An `ASSERT` in a void helper only leaves this helper; the calling test keeps running
        // after a failure here.
        ASSERT_NE(manager.show(name), nullptr);
        manager.update();
    }
    // A left click at the point: move, press and release through the manager. The pointer comes
    // with two move events: the first one a button that the pointer leaves answers alone.
    void clickAt(int x, int y) {
        input.onMouseMove(x, y);
        manager.onMouseMove();
        manager.onMouseMove();
        // The input state changes before the manager hears of the event, so widgets that read the
        // state see the same button as the event. `age` separates the press from the release.
        input.onKeyDown(kLeftButton);
        manager.onMouseDown(kLeftButton);
        input.age();
        input.onKeyUp(kLeftButton);
        manager.onMouseUp(kLeftButton);
        input.age();
    }
    // A key press with the character it types, then its release.
    void key(std::int32_t virtualKey, wchar_t character = 0) {
        input.onKeyDown(virtualKey, static_cast<char32_t>(character));
        // Keys go through the same down and up handlers as mouse buttons, with the virtual key
        // code in place of the button.
        manager.onMouseDown(virtualKey);
        input.age();
        input.onKeyUp(virtualKey);
        manager.onMouseUp(virtualKey);
        input.age();
    }
    void type(const std::wstring& text) {
        for (const wchar_t c : text) {
            // A lower-case letter is sent with its upper-case key code and its own character: 'b'
            // becomes key 66 ('B') typing 'b'. Any other character, such as 'W', is sent as its
            // own code (87).
            key(c >= L'a' && c <= L'z' ? c - L'a' + 'A' : c, c);
        }
    }
    bool isVisible(const std::string& name) const { return manager.findVisible(name) != nullptr; }

    JCWindowManager manager{nullptr};
};

// ------------------------------------------------------------------------------------ confirmation

struct Answers {
    std::vector<int> bools;
    std::vector<int> ints;
    // Answers are stored as 1 or 0 so the lists compare directly with integer vectors.
    static void onBool(void* self, bool answer) { static_cast<Answers*>(self)->bools.push_back(answer ? 1 : 0); }
    static void onInt(void* self, std::int32_t answer) { static_cast<Answers*>(self)->ints.push_back(answer); }
};

TEST_F(Dialogs, ConfirmationIsMadeByTypeAndFindsItsWidgets) {
    auto* confirm = load<JCWindow_Confirm>("confirm.xml");
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(confirm->message, nullptr);
    EXPECT_EQ(confirm->message->text, L"Buy for %d coins? %s");
    // Widget 2 of another class is no message label.
    auto* bare = load<JCWindow_Confirm>("confirm_bare.xml");
    ASSERT_NE(bare, nullptr);
    // The image in place of widget 2 leaves `message` null.
    EXPECT_EQ(bare->message, nullptr);
    // With no message, `formatText` must return without touching anything.
    bare->formatText(5);  // nothing to format
}

TEST_F(Dialogs, ClickedAnswersReachBothClosuresAndCloseTheWindow) {
    struct Case {
        const char* name;
        int x;
        int boolAnswer;
        int intAnswer;
    };
    // Yes gives 1 to both closures. No gives false and -1, and cancel gives false and 0. Only the
    // integer closure tells no from cancel.
    const Case cases[] = {{"yes", 100, 1, 1}, {"no", 200, 0, -1}, {"cancel", 300, 0, 0}};
    auto* confirm = load<JCWindow_Confirm>("confirm.xml");
    ASSERT_NE(confirm, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers answers;
        // The same loaded window serves every case; the bool closure is set on it directly, while
        // `showConfirm` hands over the integer one.
        confirm->boolResult = Closure<void(bool)>(&answers, &Answers::onBool);
        ASSERT_EQ(manager.showConfirm("Confirm_Buy", &answers, &Answers::onInt), confirm);
        manager.update();
        clickAt(c.x, 100);
        EXPECT_EQ(answers.bools, std::vector<int>{c.boolAnswer});
        EXPECT_EQ(answers.ints, std::vector<int>{c.intAnswer});
        // The click only starts the close; the window leaves the stack on the next update.
        manager.update();  // the close ends and the window leaves the stack
        EXPECT_FALSE(isVisible("Confirm_Buy"));
        EXPECT_FALSE(confirm->shown);
    }
}

TEST_F(Dialogs, AnswerWithoutClosuresStillClosesAndOtherIdsDoNothing) {
    auto* confirm = load<JCWindow_Confirm>("confirm.xml");
    ASSERT_NE(confirm, nullptr);
    open("Confirm_Buy");
    // Ids 2 and 7 are no answer buttons, so they return 0 and leave the window open.
    EXPECT_EQ(confirm->onButtonClicked(2), 0);
    EXPECT_EQ(confirm->onButtonClicked(7), 0);
    manager.update();
    EXPECT_TRUE(isVisible("Confirm_Buy"));
    clickAt(300, 100);  // cancel with nothing set
    manager.update();
    EXPECT_FALSE(isVisible("Confirm_Buy"));
}

TEST_F(Dialogs, ShowConfirmNeedsAConfirmationWindow) {
    load<JCWindow_Confirm>("confirm.xml");
    load<JCWindow_Simple>("simple.xml");
    Answers answers;
    // An unknown name gives null.
    EXPECT_EQ(manager.showConfirm("Nowhere", &answers, &Answers::onInt), nullptr);
    // A window that is no confirmation also gives null, yet it is still shown.
    EXPECT_EQ(manager.showConfirm("Simple", &answers, &Answers::onInt), nullptr);
    EXPECT_TRUE(isVisible("Simple"));  // shown as any window
}

TEST_F(Dialogs, FormattingKeepsTheFirstTextAsItsFormat) {
    auto* confirm = load<JCWindow_Confirm>("confirm.xml");
    ASSERT_NE(confirm, nullptr);
    confirm->formatText(120, L"now");
    // `%d` takes 120 and `%s` takes "now".
    EXPECT_EQ(confirm->message->text, L"Buy for 120 coins? now");
    confirm->formatText(7, L"later");
    // The second call formats the original text again, not the first result, so no earlier value
    // lingers.
    EXPECT_EQ(confirm->message->text, L"Buy for 7 coins? later");
    EXPECT_EQ(confirm->message->format(), L"Buy for %d coins? %s");
    // The font keeps room for at least every character of the result.
    EXPECT_GE(confirm->message->font.reserved(), static_cast<std::int32_t>(confirm->message->text.size()));
}

TEST_F(Dialogs, FormattedTextIsCutToItsBuffer) {
    auto* confirm = load<JCWindow_Confirm>("confirm.xml");
    ASSERT_NE(confirm, nullptr);
    confirm->message->text = L"%s!";
    // The format "%s!" with 600 letters: the result is cut to `kFormatCapacity - 1` characters,
    // all of them 'a', so the "!" never fits.
    const std::wstring longText(600, L'a');
    confirm->formatText(longText);
    EXPECT_EQ(confirm->message->text, std::wstring(JCWindow_Confirm::kFormatCapacity - 1, L'a'));
    EXPECT_GE(confirm->message->font.reserved(), 511);
}

// ------------------------------------------------------------------------------------ text entry

struct Entered {
    std::vector<std::pair<bool, std::wstring>> results;
    // Each report is kept in order as an (accepted, text) pair.
    static void onResult(void* self, bool accepted, const std::wstring& text) {
        static_cast<Entered*>(self)->results.emplace_back(accepted, text);
    }
    // Any text with a "W" is refused.
    static bool withoutW(void*, const std::wstring& text) { return text.find(L'W') == std::wstring::npos; }
};

// Loads `entry.xml` once per test, insists that all three widgets were found and routes every
// result into `entered`.
class TextEntry : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        entry = load<JCWindow_Editbox>("entry.xml");
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->lineBox, nullptr);
        ASSERT_NE(entry->okButton, nullptr);
        ASSERT_NE(entry->errorLabel, nullptr);
        entry->result = Closure<void(bool, const std::wstring&)>(&entered, &Entered::onResult);
    }
    // OK counts as enabled in every button state except DISABLED.
    bool okEnabled() const { return entry->okButton->state != QEL::JC_GUI_BUTTON5::DISABLED; }
    bool errorShown() const { return entry->errorLabel->visible; }

    JCWindow_Editbox* entry = nullptr;
    Entered entered;
};

TEST_F(TextEntry, ReadsItsSettingsAndPreparesTheLineBox) {
    EXPECT_EQ(entry->textColor, 0xFF101010u);
    EXPECT_EQ(entry->errorColor, 0xFF801010u);
    EXPECT_TRUE(entry->lineBox->clickFocusDisabled);
    // Thirty-one excluded characters, the first two being space and backslash.
    EXPECT_EQ(entry->lineBox->excludedCharacters.size(), 31u);
    EXPECT_EQ(entry->lineBox->excludedCharacters.substr(0, 2), L" \\");

    // Defaults without settings; missing widgets stay null.
    auto* bare = load<JCWindow_Editbox>("entry_bare.xml");
    ASSERT_NE(bare, nullptr);
    // Without a settings element, the text colour is opaque white and the error colour opaque red.
    EXPECT_EQ(bare->textColor, 0xFFFFFFFFu);
    EXPECT_EQ(bare->errorColor, 0xFFFF0000u);
    EXPECT_EQ(bare->lineBox, nullptr);
    EXPECT_EQ(bare->okButton, nullptr);
    EXPECT_EQ(bare->errorLabel, nullptr);
}

TEST_F(TextEntry, OpensEmptyWithOkDisabledAndTheKeyboardOnTheLineBox) {
    // A stale text and colour set before opening show that opening resets both.
    entry->lineBox->text = L"old";
    entry->lineBox->textColor = 0xFF00FF00u;
    open("Entry");
    EXPECT_TRUE(entry->lineBox->text.empty());
    EXPECT_EQ(entry->lineBox->textColor, 0xFF101010u);
    EXPECT_FALSE(okEnabled());
    EXPECT_FALSE(errorShown());
    EXPECT_TRUE(entry->lineBox->focused);
    // As soon as the text is non-empty, OK comes on.
    type(L"ab");
    EXPECT_EQ(entry->lineBox->text, L"ab");
    EXPECT_TRUE(okEnabled());  // no validator: any text will do
}

TEST_F(TextEntry, RejectedTextDisablesOkAndShowsTheError) {
    // `withoutW` ignores its self pointer, so the closure is built with null.
    entry->validator = Closure<bool(const std::wstring&)>(nullptr, &Entered::withoutW);
    open("Entry");
    type(L"a");
    EXPECT_TRUE(okEnabled());
    EXPECT_FALSE(errorShown());
    EXPECT_EQ(entry->lineBox->textColor, 0xFF101010u);

    // "aW" holds a W: OK goes off, the error label appears and the line takes the error colour.
    type(L"W");
    EXPECT_EQ(entry->lineBox->text, L"aW");
    EXPECT_FALSE(okEnabled());
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(entry->lineBox->textColor, 0xFF801010u);

    // Clicking the disabled OK gives no answer.
    clickAt(100, 100);
    EXPECT_TRUE(entered.results.empty());
    EXPECT_TRUE(isVisible("Entry"));

    // Back to "a", which the validator accepts: everything returns to the normal look.
    key(QEL::JC_GUI_LINEBOX::kBackspace);
    EXPECT_TRUE(okEnabled());
    EXPECT_FALSE(errorShown());
    EXPECT_EQ(entry->lineBox->textColor, 0xFF101010u);

    // Emptying the box turns OK off even though the validator would accept "", and no error is
    // shown.
    type(L"W");
    key(QEL::JC_GUI_LINEBOX::kBackspace);
    key(QEL::JC_GUI_LINEBOX::kBackspace);
    EXPECT_TRUE(entry->lineBox->text.empty());
    EXPECT_FALSE(okEnabled());
    EXPECT_FALSE(errorShown());
}

TEST_F(TextEntry, ExcludedCharactersAreNeverTyped) {
    open("Entry");
    type(L"ab");
    // Punctuation comes from keys that are no editing keys (the codes of some of these
    // characters are those of the arrows and Delete).
    constexpr std::int32_t kPunctuationKey = 0xBA;
    // Every excluded character is sent, the space with key 32 and the rest with the punctuation
    // key. None reaches the text, and 'c' still types afterwards.
    for (const wchar_t c : std::wstring(JCWindow_Editbox::kExcludedCharacters)) {
        key(c == L' ' ? 32 : kPunctuationKey, c);
    }
    EXPECT_EQ(entry->lineBox->text, L"ab");
    type(L"c");
    EXPECT_EQ(entry->lineBox->text, L"abc");
}

TEST_F(TextEntry, OkAndCancelReportTheTextAndClose) {
    struct Case {
        const char* name;
        int x;
        bool accepted;
    };
    // Each case reopens the same window. OK reports true and cancel reports false, both with the
    // typed text "cab", and both close the window.
    for (const Case& c : {Case{"ok", 100, true}, Case{"cancel", 200, false}}) {
        SCOPED_TRACE(c.name);
        entered.results.clear();
        open("Entry");
        type(L"cab");
        clickAt(c.x, 100);
        ASSERT_EQ(entered.results.size(), 1u);
        EXPECT_EQ(entered.results[0].first, c.accepted);
        EXPECT_EQ(entered.results[0].second, L"cab");
        manager.update();
        EXPECT_FALSE(isVisible("Entry"));
    }
}

TEST_F(TextEntry, PressOnAButtonDoesNotTakeTheKeyboard) {
    open("Entry");
    type(L"a");
    // Cancel pressed, the pointer taken off it, released elsewhere: no answer, no click.
    input.onMouseMove(200, 100);
    manager.onMouseMove();
    input.onKeyDown(kLeftButton);
    manager.onMouseDown(kLeftButton);
    input.age();
    input.onMouseMove(500, 500);
    manager.onMouseMove();
    input.onKeyUp(kLeftButton);
    manager.onMouseUp(kLeftButton);
    input.age();
    EXPECT_TRUE(entered.results.empty());
    // The line box kept the keyboard, so "b" appends to "a".
    type(L"b");
    EXPECT_EQ(entry->lineBox->text, L"ab");
}

TEST_F(TextEntry, MissingWidgetsReportAnEmptyText) {
    auto* bare = load<JCWindow_Editbox>("entry_bare.xml");
    ASSERT_NE(bare, nullptr);
    bare->result = Closure<void(bool, const std::wstring&)>(&entered, &Entered::onResult);
    // With no OK button, turning OK on does nothing.
    bare->setOkEnabled(true);  // no OK button: nothing happens
    open("EntryBare");
    // With no line box, the key has nowhere to go.
    key('A', L'a');
    EXPECT_EQ(bare->onButtonClicked(9), 0);
    // Cancel at x = 200 still reports false, with an empty text.
    clickAt(200, 100);
    ASSERT_EQ(entered.results.size(), 1u);
    EXPECT_FALSE(entered.results[0].first);
    EXPECT_TRUE(entered.results[0].second.empty());
}

// ------------------------------------------------------------------------------------ plain window

TEST_F(Dialogs, SimpleWindowOnlyShowsItsWidgets) {
    auto* simple = load<JCWindow_Simple>("simple.xml");
    ASSERT_NE(simple, nullptr);
    std::vector<std::int32_t> clicks;
    // A lambda without captures converts to the plain function pointer that `Closure` takes.
    simple->closures.onClick = Closure<void(std::int32_t)>(&clicks, [](void* log, std::int32_t id) {
        static_cast<std::vector<std::int32_t>*>(log)->push_back(id);
    });
    open("Simple");
    clickAt(100, 100);
    EXPECT_EQ(clicks, std::vector<std::int32_t>{3});  // the game hears the click
    manager.update();
    EXPECT_TRUE(isVisible("Simple"));  // the window itself does nothing
}

}  // namespace
