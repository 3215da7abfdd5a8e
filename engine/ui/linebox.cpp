/*
 * Gives a single-line text field its behaviour on top of three transforms chained widget, typing
 * area, text anchor, which the first loadResources builds and which setMargins, setTextAnchor and
 * draw then move or read. Until that first load the font and area are null, so setText,
 * setTextAnchor and canInsert refuse and only the margins are stored. onMouseDown serves both
 * clicks, which give or take focus, and key presses, which edit text and caret, while update runs
 * the caret's blink from the frame time. draw lends the font's quad the text anchor for one pass
 * and restores its parent and alignment afterwards. releaseResources gives textures back but keeps
 * every object, so the next load takes the lighter branch.
 */
#include "engine/ui/linebox.h"

#include <pugixml.hpp>

#include "engine/core/engine.h"
#include "engine/graphics/bitmap_font.h"
#include "engine/graphics/mesh.h"
#include "engine/platform/input.h"
#include "engine/resources/repository.h"
#include "engine/ui/texture_use.h"
#include "engine/ui/widget_texture.h"

namespace QEL {

namespace {

// Index into the input's key bytes; the click branch acts only when this byte is 1.
constexpr std::int32_t kLeftButton = 1;

}  // namespace

JC_GUI_LINEBOX::JC_GUI_LINEBOX(std::int32_t id, const std::string& backgroundTexture, const std::string& fontTexture,
                               const std::string& name)
    : JC_GUI_OBJECT(id),
      backgroundTextureName(backgroundTexture),
      fontTextureName(fontTexture),
      fontName(name),
      textTransform(new JS_TRANSFORM) {
    type = GUI_TYPE_LINEBOX;
}

// areaTransform_ is a unique_ptr and is freed after this body, so the text transform is deleted
// before the parent it hung from.
JC_GUI_LINEBOX::~JC_GUI_LINEBOX() {
    delete font;
    delete background;
    delete area;
    delete textTransform;
}

// ------------------------------------------------------------------------------------ placement

void JC_GUI_LINEBOX::setTextAnchor(std::int32_t anchor) {
    // Anchors outside 0..8 are ignored; the area is needed because placement uses its width.
    if (font == nullptr || area == nullptr || anchor < 0 || anchor > 8) {
        return;
    }
    const float halfWidth = area->size1 * 0.5f;
    // Only the column counts: 0, 3 and 6 give left, 2, 5 and 8 right, the rest centre, and the
    // text always sits on the area's vertical middle. Anchor 5, for example, gives 5 % 3 = 2,
    // right.
    switch (anchor % 3) {
        case 0:
            // With a 200-pixel area, halfWidth is 100 and the text starts 90 pixels left of the
            // area's centre.
            textTransform->position = {kTextInset - halfWidth, 0.0f, 0.0f};
            textAnchor = HS_ML;
            break;
        case 2:
            // Stands in from the right edge as left-anchored text does from the left one.
            textTransform->position = {halfWidth - kTextInset, 0.0f, 0.0f};
            textAnchor = HS_MR;
            break;
        default:
            textTransform->position = {0.0f, 0.0f, 0.0f};
            textAnchor = HS_MID;
            break;
    }
}

void JC_GUI_LINEBOX::applyMargins() {
    // A 100 by 30 background with the default margins of 4 gives a 92 by 22 typing area.
    const float width = background->width() - margins.left - margins.right;
    const float height = background->height() - margins.top - margins.bottom;
    area->size1 = width;
    area->size2 = height;
    // The area's centre sits between the margins; its pivot is its own centre, so the hit test
    // covers exactly the typing area.
    areaTransform_->position = {(margins.left - margins.right) * 0.5f, (margins.top - margins.bottom) * 0.5f, 0.0f};
    areaTransform_->pivot = {width * 0.5f, height * 0.5f, 0.0f};
    // Re-places the text so left or right anchoring follows the new area width.
    setTextAnchor(textAnchor);
}

void JC_GUI_LINEBOX::setMargins(float left, float top, float right, float bottom) {
    margins = {left, top, right, bottom};
    // Before the first load only the values are kept; loadResources applies them.
    if (area != nullptr) {
        applyMargins();
    }
}

void JC_GUI_LINEBOX::setText(const std::wstring& value) {
    if (font == nullptr || area == nullptr) {
        return;
    }
    // A rejected text changes nothing and reports nothing to the caller.
    if (value.size() > static_cast<std::uint32_t>(maxLength)) {
        return;
    }
    const std::int32_t width = font->lineWidth(value.c_str());
    // Both limits are checked against the measured pixel width of the whole new text.
    if (static_cast<float>(width) > area->size1 || width > maxWidth) {
        return;
    }
    text = value;
    // The caret goes to the start, not the end, of the new text.
    caret = 0;
}

// --------------------------------------------------------------------------------------- input

bool JC_GUI_LINEBOX::canInsert(wchar_t character, std::int32_t virtualKey) const {
    // A zero character is what onMouseDown passes when the key typed nothing; Tab is never
    // inserted.
    if (character == 0 || character == static_cast<wchar_t>(kTab) || font == nullptr) {
        return false;
    }
    if (text.size() >= static_cast<std::uint32_t>(maxLength)) {
        return false;
    }
    // Measures the text before insertion, so the new character's own width is covered by the room
    // test below.
    const std::int32_t width = font->lineWidth(text.c_str());
    if (width >= maxWidth || JC_INPUT::isControlKey(virtualKey)) {
        return false;
    }
    if (excludedCharacters.find(character) != std::wstring::npos) {
        return false;
    }
    // Asks for twice the new glyph's advance plus spacing: with advance 8 and spacing 1, room is
    // 18, so text 70 wide fits a 92-pixel area (92 > 88) but text 75 wide does not (92 > 93
    // fails).
    const std::int32_t room = 2 * (font->advance(static_cast<std::int32_t>(character)) + font->letterSpacing);
    if (!(area->size1 > static_cast<float>(width + room))) {
        return false;
    }
    return caret <= static_cast<std::int32_t>(text.size());
}

JS_GUI_EVENT* JC_GUI_LINEBOX::onMouseDown() {
    // The returned pointer is to this member, so its code is reset on every call.
    event.code = GUI_EVENT_NONE;
    const JC_INPUT* input = gEngineCallbacks.input;
    if (!created || input == nullptr) {
        return nullptr;
    }
    // A click inside the area focuses the box and one outside removes focus; with click focus
    // disabled, clicks fall through to key handling.
    if (input->keys[kLeftButton] == 1 && !clickFocusDisabled) {
        focused = JS_HIT_AREA::contains(*area, lastMouse.x, lastMouse.y);
        if (focused) {
            event.code = GUI_EVENT_PRESS;
            return &event;
        }
        return nullptr;
    }
    if (!focused) {
        return nullptr;
    }
    const std::int32_t key = input->lastKey;
    // Any key restarts the blink with the caret shown, so it stays visible while typing.
    if (key != 0) {
        blinkCountdown = blinkPeriod;
        caretVisible = true;
    }
    const std::int32_t length = static_cast<std::int32_t>(text.size());
    // caret and text are public, so the caret is clamped into 0..length before it is used as an
    // index.
    caret = caret < 0 ? 0 : caret > length ? length : caret;
    switch (key) {
        // Backspace removes the character before the caret and Delete the one at it; edits by
        // these keys report no event, only insertion reports a change.
        case kBackspace:
            if (caret > 0) {
                text.erase(static_cast<std::size_t>(caret - 1), 1);
                --caret;
            }
            return nullptr;
        case kLeft:
            if (caret > 0) {
                --caret;
            }
            return nullptr;
        case kRight:
            if (caret < length) {
                ++caret;
            }
            return nullptr;
        case kDelete:
            if (caret < length) {
                text.erase(static_cast<std::size_t>(caret), 1);
            }
            return nullptr;
        default:
            break;
    }
    // Only the press that typed the character inserts it: a key without a character (F1) or a
    // button pressed later in the same update leaves the text as it is.
    const wchar_t character = input->typedKey == key ? input->typedText[0] : L'\0';
    if (!canInsert(character, key)) {
        return nullptr;
    }
    // Inserts at the caret and moves the caret past the new character.
    text.insert(static_cast<std::size_t>(caret), 1, character);
    ++caret;
    event.code = GUI_EVENT_CHANGE;
    return &event;
}

JS_GUI_EVENT* JC_GUI_LINEBOX::onMouseMove() {
    event.code = GUI_EVENT_NONE;
    // Hover mode only ever focuses the box; nothing here takes focus away.
    if (!hoverFocus) {
        return nullptr;
    }
    focused = true;
    event.code = GUI_EVENT_HOVER;
    return &event;
}

JS_GUI_EVENT* JC_GUI_LINEBOX::update() {
    // An unfocused box hides its caret at once.
    if (!focused) {
        caretVisible = false;
        return nullptr;
    }
    // With a 0.5 s period and 0.2 s frames the countdown goes 0.3, 0.1, -0.1, so the caret toggles
    // every third frame, about every 0.6 s.
    if (blinkCountdown > 0.0f) {
        blinkCountdown -= gEngineCallbacks.frameTime;
    }
    if (blinkCountdown <= 0.0f) {
        blinkCountdown = blinkPeriod;
        caretVisible = !caretVisible;
    }
    return nullptr;
}

// ------------------------------------------------------------------------------------- drawing

void JC_GUI_LINEBOX::applyTextColor() {
    // The colour's red, green and blue; the alpha byte stays the widget's.
    JC_QUAD* quad = font->quad();
    for (JS_VERTEX& vertex : quad->vertexArray()) {
        vertex.color = (vertex.color & 0xFF000000u) | (textColor & 0x00FFFFFFu);
    }
    // Remembered so draw repaints the vertices only when a host changes textColor.
    shownColor_ = textColor;
}

void JC_GUI_LINEBOX::draw() {
    if (!created) {
        return;
    }
    // The background is drawn even when the font failed to load.
    background->draw();
    if (font == nullptr || font->quad() == nullptr) {
        return;
    }
    if (textColor != shownColor_) {
        applyTextColor();
    }
    JC_QUAD* quad = font->quad();
    // The font quad is parented to this local copy only for this draw; the old parent and
    // alignment are put back at the end so no pointer to the copy outlives the call.
    const JS_TRANSFORM anchor = textTransform->world();
    const JS_TRANSFORM* savedParent = quad->transform->parent;
    const std::int32_t savedAlignment = font->alignment;
    quad->transform->parent = &anchor;
    font->alignment = textAnchor;

    // The start x comes from the alignment over the whole text; each glyph then advances by its
    // returned width plus letter spacing.
    float x = static_cast<float>(font->alignOffsetX(text.c_str()));
    const float y = static_cast<float>(static_cast<std::int32_t>(-margins.bottom));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The caret is drawn 2 pixels left of the glyph it stands before.
        if (caretVisible && static_cast<std::int32_t>(i) == caret) {
            font->drawGlyph('|', x - 2.0f, y);
        }
        const std::int32_t step = font->drawGlyph(static_cast<std::int32_t>(text[i]), x, y);
        x += static_cast<float>(step + font->letterSpacing);
    }
    // A caret at the end, including in empty text, is drawn after the last glyph.
    if (caretVisible && caret >= static_cast<std::int32_t>(text.size())) {
        font->drawGlyph('|', x - 2.0f, y);
    }

    font->alignment = savedAlignment;
    quad->transform->parent = savedParent;
}

// ------------------------------------------------------------------------------------ resources

void JC_GUI_LINEBOX::loadResources() {
    // A reload puts the textures back on the existing quads and keeps text, caret and layout.
    if (created) {
        widget_textures::takeAgain(*background, backgroundTextureName);
        if (font != nullptr && font->quad() != nullptr) {
            widget_textures::takeAgain(*font->quad(), fontTextureName);
        }
        setAlpha(alpha);
        return;
    }
    JS_TEXTURE* backgroundTexture = acquireWidgetTexture(backgroundTextureName);
    JS_TEXTURE* fontTexture = acquireWidgetTexture(fontTextureName);
    // If the font fails to load, its texture is released and the box shows only its background and
    // refuses text.
    font = loadWidgetFont(fontName, fontTexture);
    if (font == nullptr) {
        releaseWidgetTexture(fontTexture);  // nothing would hold it
    }
    if (font != nullptr && font->quad() != nullptr) {
        font->quad()->setColor(textColor);
        shownColor_ = textColor;
    }

    // Centred on the widget's transform, so the widget's position is the background's centre.
    background = new JC_QUAD(backgroundTexture, transform);
    if (background->transform == nullptr) {
        background->setTransform(transform);
    }
    background->setHotSpot(0.0f, 0.0f, HS_MID);

    // Starts as the whole background; applyMargins below shrinks it to the typing area.
    area = new JS_HIT_AREA;
    area->kind = JS_HIT_AREA::RECTANGLE;
    area->size1 = background->width();
    area->size2 = background->height();
    areaTransform_ = std::make_unique<JS_TRANSFORM>();
    areaTransform_->parent = transform;
    area->transform = areaTransform_.get();
    textTransform->parent = areaTransform_.get();
    created = true;

    // Any anchor set before this load was refused for lack of a font, so the first load always
    // starts left-anchored.
    textAnchor = HS_ML;
    setTextAnchor(HS_ML);
    applyMargins();
    setAlpha(alpha);
}

// Objects are kept and created stays true, so the next load retakes textures instead of
// rebuilding.
void JC_GUI_LINEBOX::releaseResources() {
    if (background != nullptr) {
        widget_textures::giveBack(*background);
    }
    if (font != nullptr && font->quad() != nullptr) {
        widget_textures::giveBack(*font->quad());
    }
}

void JC_GUI_LINEBOX::setAlpha(float value) {
    if (background != nullptr) {
        widget_textures::setAlpha(*background, value);
    }
    if (font != nullptr && font->quad() != nullptr) {
        widget_textures::setAlpha(*font->quad(), value);
    }
}

}  // namespace QEL
