#pragma once
// The title screen: play, options and exit ("Title"), and above it the greeting line with the
// "change player" text ("Title_Top"), shown and hidden with it. Without a profile, play, options
// and the change text first ask for a name in "Players_EditBox".
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "engine/graphics/font_library.h"
#include "engine/ui/window.h"

// True when no profile has that name: the validator of the name entries.
bool playerNameFree(const std::wstring& name);

// The longest name the title's name entry takes.
constexpr std::size_t kShownNameLength = 16;
// A profile's name as the title and the profile list show it: without control characters (a name
// edited by hand may hold line breaks) and cut to kShownNameLength characters. The profile keeps
// its name as it is.
std::wstring shownPlayerName(const std::wstring& name);

class gcWindow_Title : public JCWindow {
public:
    static constexpr std::int32_t kPlayId = 1;
    static constexpr std::int32_t kOptionsId = 2;
    static constexpr std::int32_t kExitId = 3;

    ~gcWindow_Title() override;

    // "Title_Top" opens with the title.
    void onBeforeShow() override;
    // ... and goes at once when the title starts closing.
    void onHideStarted() override;
    std::int32_t onButtonClicked(std::int32_t id) override;

    // Covers the screen with "Fade_Transition"; once it is up the title goes and the packs open.
    // Nothing without the fade window.
    void fadeToPacks();

private:
    void askName(Closure<void(bool, const std::wstring&)> result);
    void onPlayName(bool accepted, const std::wstring& name);
    void onOptionsName(bool accepted, const std::wstring& name);
    void onExitAnswer(bool yes);
    void onFadeShown();
};

class gcWindow_TitleTop : public JCWindow {
public:
    static constexpr std::int32_t kAnchorId = 1;
    static constexpr std::int32_t kChangeId = 2;

    ~gcWindow_TitleTop() override;

    // The base draw, then the greeting (big style) at the anchor plus the shift and the change
    // text (medium style) one big line below it.
    void draw() override;
    // A left release on the highlighted change text reports id 2.
    QEL::JS_GUI_EVENT* onMouseUp(std::int32_t key) override;
    // The change text is highlighted while the pointer is over it. The base work is skipped
    // while the window is in transition; nothing at all happens while its input is blocked
    // (from onCovered to onUncovered: a modal window stands above it).
    QEL::JS_GUI_EVENT* onMouseMove() override;
    void onGuiLoaded(const pugi::xml_node& gui) override;
    // "text_color_highlight", "shift", and the styles "font_med" and "font_big".
    void onLoadSettings(const pugi::xml_node& settings) override;
    void onCovered() override;
    void onUncovered() override;
    // The greeting with the current profile's name, or the one without a name.
    void onRefresh() override;
    // The change text and its half width and half line height in the medium font.
    void onActivated() override;
    // Id 2 while hovered: "Players", or the name entry without a profile.
    std::int32_t onButtonClicked(std::int32_t id) override;

    // Where the greeting is printed: the anchor's world position plus the shift.
    QEL::JS_VECTOR2 textPosition() const;
    // Whether the design point lies over the change text.
    bool isOverChangeText(std::int32_t x, std::int32_t y) const;
    bool inputBlocked() const { return covered_; }
    bool highlighted() const { return changeColor == highlightColor; }

    JCTextStyle mediumStyle;
    JCTextStyle bigStyle;
    std::uint32_t highlightColor = 0xFFFFFFFFu;
    std::uint32_t normalColor = 0xFFFFFFFFu;
    QEL::JS_VECTOR2 shift;
    const QEL::JS_TRANSFORM* anchor = nullptr;  // widget 1's, not owned
    std::wstring greeting;
    std::wstring playerName;
    std::wstring changeText;
    std::uint32_t changeColor = 0xFFFFFFFFu;
    float halfChangeWidth = 0.0f;
    float halfLineHeight = 0.0f;

private:
    void onChangeName(bool accepted, const std::wstring& name);

    bool covered_ = false;
};
