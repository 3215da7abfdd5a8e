#include "engine/ui/dialogs.h"

#include <pugixml.hpp>

#include "engine/core/records.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/linebox.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"

namespace {

// The confirmation is made by the window manager from its type name. The manager's showConfirm
// refers to the class, so every program with a window manager links this file and its registration.
const JS_WINDOW_TYPE_REGISTRAR<JCWindow_Confirm> kConfirmRegistrar("G_WINDOW_CONFIRM");

// A dialog that answered closes: the window of its name in the visible stack is hidden (not at
// once). Without a manager the window hides itself; hide does nothing for a window not shown.
std::int32_t hideAnswered(JCWindow& window) {
    JCWindow* visible = window.manager != nullptr ? window.manager->findVisible(window.name) : &window;
    return visible != nullptr ? visible->hide(false) : 0;
}

}  // namespace

// ------------------------------------------------------------------------------------ confirmation

JCWindow_Confirm::~JCWindow_Confirm() = default;

void JCWindow_Confirm::onGuiLoaded(const pugi::xml_node&) {
    message = gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(kMessageId);
}

std::int32_t JCWindow_Confirm::onButtonClicked(std::int32_t id) {
    bool answer = false;
    std::int32_t code = 0;
    switch (id) {
        case kYesId: answer = true; code = 1; break;
        case kNoId: code = -1; break;
        case kCancelId: break;
        default: return 0;
    }
    if (boolResult) {
        boolResult(answer);
    }
    if (intResult) {
        intResult(code);
    }
    return hideAnswered(*this);
}

void JCWindow_Confirm::formatTextV(std::span<const QEL::JS_FORMAT_ARG> arguments) {
    if (message != nullptr) {
        message->showFormattedV(kFormatCapacity, arguments);
    }
}

// ------------------------------------------------------------------------------------ text entry

const wchar_t* const JCWindow_Editbox::kExcludedCharacters = L" \\*/.-+=_?&^!@#$%(){}[]|><,`~;:";

JCWindow_Editbox::~JCWindow_Editbox() = default;

void JCWindow_Editbox::onGuiLoaded(const pugi::xml_node&) {
    okButton = gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(kOkId);
    lineBox = gui->rootWidget->findWidget<QEL::JC_GUI_LINEBOX>(kLineBoxId);
    errorLabel = gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(kErrorId);
    if (lineBox != nullptr) {
        lineBox->clickFocusDisabled = true;
        lineBox->excludedCharacters = kExcludedCharacters;
    }
}

void JCWindow_Editbox::onLoadSettings(const pugi::xml_node& settings) {
    if (const pugi::xml_attribute a = settings.attribute("text_color")) {
        textColor = QEL::colorFromHex(a.value()).value();
    }
    if (const pugi::xml_attribute a = settings.attribute("text_color_error")) {
        errorColor = QEL::colorFromHex(a.value()).value();
    }
}

void JCWindow_Editbox::onBeforeShow() {
    if (lineBox != nullptr) {
        lineBox->textColor = textColor;
        lineBox->text.clear();
        lineBox->caret = 0;
    }
    setOkEnabled(false);
}

void JCWindow_Editbox::onShown() {
    if (lineBox != nullptr) {
        lineBox->setFocusTree(true);
    }
}

QEL::JS_GUI_EVENT* JCWindow_Editbox::onMouseUp(std::int32_t key) {
    QEL::JS_GUI_EVENT* event = JCWindow::onMouseUp(key);
    if (lineBox == nullptr) {
        return event;
    }
    // A press on a button of the window takes the focus from its siblings, the line box among
    // them; the typing must still go to the line box when that press ends without a click.
    if (shown && !inTransition) {
        lineBox->setFocusTree(true);
    }
    const std::wstring& typed = lineBox->text;
    if (typed.empty()) {
        setOkEnabled(false);
    } else if (validator) {
        const bool valid = validator(typed);
        setOkEnabled(valid);
        lineBox->textColor = valid ? textColor : errorColor;
    } else {
        setOkEnabled(true);
    }
    return event;
}

std::int32_t JCWindow_Editbox::onButtonClicked(std::int32_t id) {
    bool accepted = false;
    if (id == kOkId) {
        accepted = true;
    } else if (id != kCancelId) {
        return 0;
    }
    if (result) {
        result(accepted, text());
    }
    return hideAnswered(*this);
}

std::wstring JCWindow_Editbox::text() const { return lineBox != nullptr ? lineBox->text : std::wstring(); }

void JCWindow_Editbox::setOkEnabled(bool enabled) {
    if (okButton == nullptr) {
        return;
    }
    if (errorLabel != nullptr) {
        errorLabel->setVisibleTree(false);
    }
    if (enabled) {
        okButton->setState(QEL::JC_GUI_BUTTON5::NORMAL);
        return;
    }
    okButton->setState(QEL::JC_GUI_BUTTON5::DISABLED);
    if (errorLabel != nullptr && !text().empty()) {
        errorLabel->setVisibleTree(true);
    }
}

// ------------------------------------------------------------------------------------ plain window

JCWindow_Simple::~JCWindow_Simple() = default;
