#include "game/screens/confirm_ex.h"

#include <pugixml.hpp>

#include "engine/core/records.h"
#include "engine/graphics/font.h"
#include "engine/ui/label.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/screens/screens_context.h"

namespace {

const JS_WINDOW_TYPE_REGISTRAR<gcWindow_ConfirmEx> kRegistrar("GG_WINDOW_CONFIRM_EX");

}  // namespace

gcWindow_ConfirmEx::~gcWindow_ConfirmEx() = default;

void gcWindow_ConfirmEx::onLoadSettings(const pugi::xml_node& settings) {
    extraFontName = settings.attribute("font_extra_text").value();
    if (const pugi::xml_attribute colour = settings.attribute("color_extra_text")) {
        extraColor = QEL::colorFromHex(colour.value()).value();
        hasExtraColor = true;
    }
}

void gcWindow_ConfirmEx::onActivated() {
    gcAppServices* hub = screenContext().services();
    extraFont = hub != nullptr && !extraFontName.empty() ? hub->fonts.find(extraFontName) : nullptr;
}

void gcWindow_ConfirmEx::draw() {
    JCWindow::draw();
    if (extraFont == nullptr || extraText.empty()) {
        return;
    }
    // The library's fonts are shared: what this line changes on its font is put back afterwards.
    const std::int32_t anchor = extraFont->anchor();
    const std::uint32_t colour = extraFont->color();
    // A library font makes room for a fixed number of characters; a longer name is not cut.
    const auto length = static_cast<std::int32_t>(extraText.size());
    if (extraFont->reserved() < length) {
        extraFont->reserve(length);
    }
    extraFont->setAnchor(QEL::HS_MID);
    // The line fades with the window: the message label carries the tree's alpha.
    std::uint32_t lineColour = hasExtraColor ? extraColor : colour;
    if (message != nullptr) {
        const std::uint32_t treeAlpha = message->font.color() >> 24;
        const std::uint32_t alpha = (lineColour >> 24) * treeAlpha / 255u;
        lineColour = (lineColour & 0x00FFFFFFu) | (alpha << 24);
    }
    extraFont->setColor(lineColour);
    const QEL::JS_VECTOR3& at = placement.transform.position;
    // The name is the argument, never the format.
    extraFont->print(at.x, at.y, L"%s", extraText);
    extraFont->setAnchor(anchor);
    extraFont->setColor(colour);
}
