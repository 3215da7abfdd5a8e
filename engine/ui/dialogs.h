#pragma once
// Ready-made windows: the yes/no/cancel confirmation (registered as "G_WINDOW_CONFIRM"), the
// one-line text entry with OK, cancel, live validation and an error label, and the plain window
// whose widgets are only shown. Their widget ids are fixed here; window files use them.
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/events.h"
#include "engine/core/text.h"
#include "engine/ui/window.h"

namespace QEL {
class JC_GUI_BUTTON5;
class JC_GUI_LINEBOX;
class JC_GUI_WLABEL;
}  // namespace QEL

// Yes (3), no (4) or cancel (5); the message label is widget 2.
class JCWindow_Confirm : public JCWindow {
public:
    static constexpr std::int32_t kMessageId = 2;
    static constexpr std::int32_t kYesId = 3;
    static constexpr std::int32_t kNoId = 4;
    static constexpr std::int32_t kCancelId = 5;
    // The formatted message holds at most this many characters, its terminator included.
    static constexpr std::size_t kFormatCapacity = 512;

    ~JCWindow_Confirm() override;

    // The message label is widget 2 when that is a label.
    void onGuiLoaded(const pugi::xml_node& gui) override;
    // Yes: true and 1, no: false and -1, cancel: false and 0 to the closures that are set; then
    // the window hides itself and returns what the hide returned. Other ids do nothing (0).
    std::int32_t onButtonClicked(std::int32_t id) override;

    // Formats the message with printf-style arguments (the label's shared format step: its text at
    // the first call is kept as the format, so later calls fill the same format again), cut to
    // kFormatCapacity - 1 characters. Nothing without a message label.
    template <typename... Arguments>
    void formatText(const Arguments&... arguments) {
        const QEL::JS_FORMAT_ARG list[sizeof...(Arguments) + 1] = {QEL::JS_FORMAT_ARG(arguments)...,
                                                                   QEL::JS_FORMAT_ARG(0)};
        formatTextV(std::span<const QEL::JS_FORMAT_ARG>(list, sizeof...(Arguments)));
    }
    void formatTextV(std::span<const QEL::JS_FORMAT_ARG> arguments);

    Closure<void(bool)> boolResult;            // true for yes
    Closure<void(std::int32_t)> intResult;     // 1 yes, -1 no, 0 cancel
    QEL::JC_GUI_WLABEL* message = nullptr;     // widget 2, in the tree; keeps the format
};

// A line box (2) with OK (3) and cancel (4); the error label (5) shows while the typed text is
// rejected by the validator.
class JCWindow_Editbox : public JCWindow {
public:
    static constexpr std::int32_t kLineBoxId = 2;
    static constexpr std::int32_t kOkId = 3;
    static constexpr std::int32_t kCancelId = 4;
    static constexpr std::int32_t kErrorId = 5;
    // Characters the line box never takes.
    static const wchar_t* const kExcludedCharacters;

    ~JCWindow_Editbox() override;

    // After the base release the line box of an open window has the keyboard again (a press on a
    // button took it); then OK disabled for an empty text; otherwise the validator's answer
    // (also choosing the line box's text colour) or, without a validator, OK enabled.
    QEL::JS_GUI_EVENT* onMouseUp(std::int32_t key) override;
    // Takes the line box, OK and the error label by id; the line box keeps the keyboard whatever
    // is clicked and refuses the excluded characters.
    void onGuiLoaded(const pugi::xml_node& gui) override;
    // "text_color" and "text_color_error", hexadecimal AARRGGBB.
    void onLoadSettings(const pugi::xml_node& settings) override;
    // An empty line box in the text colour and OK disabled.
    void onBeforeShow() override;
    // The line box takes the keyboard.
    void onShown() override;
    // OK (accepted) or cancel: the result closure gets the answer and the text, then the window
    // hides itself and returns what the hide returned. Other ids do nothing (0).
    std::int32_t onButtonClicked(std::int32_t id) override;

    // The OK button's state (normal or disabled); the error label shows while OK is disabled for
    // a text that is not empty. Nothing without an OK button.
    void setOkEnabled(bool enabled);
    // The line box's text; empty without a line box.
    std::wstring text() const;

    QEL::JC_GUI_LINEBOX* lineBox = nullptr;     // widget 2, in the tree
    QEL::JC_GUI_BUTTON5* okButton = nullptr;    // widget 3, in the tree
    QEL::JC_GUI_WLABEL* errorLabel = nullptr;   // widget 5, in the tree
    std::uint32_t textColor = 0xFFFFFFFFu;
    std::uint32_t errorColor = 0xFFFF0000u;
    Closure<void(bool, const std::wstring&)> result;   // accepted, text
    Closure<bool(const std::wstring&)> validator;      // true: the text may be accepted
};

// A window without behaviour of its own: its widgets are only shown.
class JCWindow_Simple : public JCWindow {
public:
    ~JCWindow_Simple() override;
    std::int32_t onButtonClicked(std::int32_t) override { return 0; }
};
