/*
 * Runs a list of wide-text rows drawn over a child panel, with a selection bar and an optional bar
 * behind each row. Rows arrive as UTF-8 and are widened as they are added, up to maximumRows. A
 * mouse move sets focus from the hit area, a press then picks the row under the pointer, and the
 * mouse-up pass moves the selection with the Up and Down keys. loadResources takes textures and on
 * the first call builds the font, bars and hit area; releaseResources gives the textures back and
 * puts the default texture in their place, which is the mark a later load tests to retake them.
 * draw lays the rows out from the top of the panel, one rowHeight apart.
 */
#include "engine/ui/listbox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/text.h"
#include "engine/graphics/bitmap_font.h"
#include "engine/graphics/mesh.h"
#include "engine/platform/input.h"
#include "engine/ui/panel.h"
#include "engine/ui/widget_texture.h"

namespace QEL {
namespace {

// Reads 0 when no input is attached, so key tests fail quietly.
std::int32_t keyByte(std::int32_t key) {
    return gEngineCallbacks.input != nullptr ? gEngineCallbacks.input->keys[key] : 0;
}

// The quad's own transform is hung under parent and its hot spot is centred, so positions set
// later are relative to the parent's centre.
JC_QUAD* centredQuad(JS_TEXTURE* texture, JS_TRANSFORM* parent) {
    auto* quad = new JC_QUAD(texture, nullptr);
    quad->transform->parent = parent;
    quad->setHotSpot(0.0f, 0.0f, HS_MID);
    return quad;
}

// Nulls the pointer, so a second call on the same field does nothing.
void destroyQuad(JC_QUAD*& quad) {
    if (quad != nullptr) {
        quad->destroy();
        quad = nullptr;
    }
}

}  // namespace

JC_GUI_LISTBOX::JC_GUI_LISTBOX(std::int32_t id, const std::string& selectionTexture, const std::string& panelTexture,
                               const std::string& sliderTexture, const std::string& fontTexture,
                               const std::string& fontDocument, float distance)
    : JC_GUI_OBJECT(id),
      selectionTextureName(selectionTexture),
      fontTextureName(fontTexture),
      panelTextureName(panelTexture),
      fontName(fontDocument),
      sliderTextureName(sliderTexture),
      buttonDistance(distance),
      panel(new JC_GUI_PANEL(1, panelTexture)) {
    type = GUI_TYPE_LISTBOX;
    // Fixed and hung under the widget's transform, so the panel follows the list box.
    panel->movable = false;
    panel->transform->parent = transform;
}

JC_GUI_LISTBOX::~JC_GUI_LISTBOX() {
    // Runs first because it works on the panel, which is deleted last.
    releaseResources();
    delete area;
    delete font;
    destroyQuad(selectionQuad);
    destroyQuad(rowQuad);
    delete panel;
}

// Both sizes read 0 before the panel's picture is loaded.
float JC_GUI_LISTBOX::panelHeight() const { return panel->quad != nullptr ? panel->quad->height() : 0.0f; }
float JC_GUI_LISTBOX::panelWidth() const { return panel->quad != nullptr ? panel->quad->width() : 0.0f; }

void JC_GUI_LISTBOX::addRow(const std::string& utf8) {
    // Rows past maximumRows are dropped without notice.
    if (static_cast<std::uint32_t>(rows.size()) < maximumRows) {
        rows.push_back(utf8ToWide(utf8));
    }
}

// Null when nothing is selected or the selection is past the last row; the pointer lasts only
// until the rows change.
const wchar_t* JC_GUI_LISTBOX::selectedText() const {
    if (selection < 0 || static_cast<std::size_t>(selection) >= rows.size()) {
        return nullptr;
    }
    return rows[static_cast<std::size_t>(selection)].c_str();
}

std::wstring JC_GUI_LISTBOX::firstText() const { return rows.empty() ? std::wstring() : rows.front(); }

// With duplicate rows the last match wins; no match leaves the selection as it was.
void JC_GUI_LISTBOX::selectText(const std::wstring& text) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row] == text) {
            selection = static_cast<std::int32_t>(row);
        }
    }
}

void JC_GUI_LISTBOX::setVisibleCount(std::int32_t count) {
    visibleRows = count;
    if (panel->quad != nullptr && count > 0) {
        // Integer height: a 100-pixel panel with 3 rows gives 33.
        rowHeight = static_cast<std::int32_t>(panelHeight() / static_cast<float>(count));
    }
}

void JC_GUI_LISTBOX::setTextColour(std::uint32_t colour) {
    textColour = colour;
    selectedTextColour = colour;
    if (font != nullptr) {
        font->quad()->setColor(colour);
    }
}

void JC_GUI_LISTBOX::setRowTexture(const std::string& name, std::int32_t count) {
    rowTextureName = name;
    // A count of 0 means 99999, so every row is drawn; the bar itself is made only on the first
    // load.
    visibleRows = count == 0 ? 99999 : count;
}

void JC_GUI_LISTBOX::setSize(std::int32_t width, std::int32_t height) {
    // Ignored before the first load, when the area does not exist.
    if (!loaded) {
        return;
    }
    area->size1 = static_cast<float>(width);
    area->size2 = static_cast<float>(height);
    if (visibleRows > 0) {
        rowHeight = height / visibleRows;
    }
    panel->setSize(width, height);
    if (font != nullptr) {
        const auto lineHeight = static_cast<float>(font->lineHeight());
        // Both bars take the new width and the font's line height, then are centred again.
        for (JC_QUAD* bar : {selectionQuad, rowQuad}) {
            if (bar != nullptr) {
                bar->setSize(static_cast<float>(width), lineHeight);
                bar->setHotSpot(0.0f, 0.0f, HS_MID);
            }
        }
    }
}

void JC_GUI_LISTBOX::loadResources() {
    // Pictures still held from an earlier load are kept, not taken a second time.
    if (isWidgetDefaultTexture(selectionTexture_)) {
        selectionTexture_ = acquireWidgetTexture(selectionTextureName);
    }
    if (isWidgetDefaultTexture(rowTexture_)) {
        // Without a row texture name the default texture is kept.
        rowTexture_ = rowTextureName.empty() ? widgetDefaultTexture() : acquireWidgetTexture(rowTextureName);
    }
    if (isWidgetDefaultTexture(fontTexture_)) {
        fontTexture_ = acquireWidgetTexture(fontTextureName);
    }
    // The panel loads its own textures on every call, first or not.
    panel->loadResourcesTree();
    if (loaded) {
        selectionQuad->setTexture(selectionTexture_);
        if (rowQuad != nullptr) {
            rowQuad->setTexture(rowTexture_);
        }
        if (font != nullptr) {
            font->quad()->setTexture(fontTexture_);
        }
        return;
    }
    font = loadWidgetFont(fontName, fontTexture_);
    // A row picture below overrides this height with its own.
    loaded = true;
    if (visibleRows > 0) {
        rowHeight = static_cast<std::int32_t>(panelHeight() / static_cast<float>(visibleRows));
    }
    if (font != nullptr) {
        font->quad()->setColor(textColour);
    }
    if (!rowTextureName.empty() && rowQuad == nullptr) {
        rowQuad = centredQuad(rowTexture_, transform);
        rowHeight = static_cast<std::int32_t>(rowQuad->height());
    }
    // The selection bar always exists after the first load, which draw relies on; the hit area
    // covers the panel on the panel's transform.
    selectionQuad = centredQuad(selectionTexture_, transform);
    area = new JS_HIT_AREA;
    area->kind = JS_HIT_AREA::RECTANGLE;
    area->size1 = panelWidth();
    area->size2 = panelHeight();
    area->transform = panel->transform;
}

void JC_GUI_LISTBOX::releaseResources() {
    // Each texture is replaced by the default marker, and the quads get it too so none keeps a
    // released texture.
    for (JS_TEXTURE** held : {&selectionTexture_, &rowTexture_, &fontTexture_}) {
        releaseWidgetTexture(*held);
        *held = widgetDefaultTexture();
    }
    if (selectionQuad != nullptr) {
        selectionQuad->setTexture(selectionTexture_);
    }
    if (rowQuad != nullptr) {
        rowQuad->setTexture(rowTexture_);
    }
    if (font != nullptr) {
        font->quad()->setTexture(fontTexture_);
    }
    panel->releaseResourcesTree();
}

void JC_GUI_LISTBOX::setAlpha(float value) {
    for (JC_QUAD* quad : {rowQuad, selectionQuad, font != nullptr ? font->quad() : nullptr}) {
        if (quad != nullptr) {
            setVertexAlpha(quad->vertices, quad->vertexCount, value);
        }
    }
    panel->setAlpha(value);
}

JS_GUI_EVENT* JC_GUI_LISTBOX::onMouseMove() {
    // Focus comes only from the pointer being over the area; moves report nothing.
    focused = area != nullptr && JS_HIT_AREA::contains(*area, lastMouse.x, lastMouse.y);
    return nullptr;
}

std::int32_t JC_GUI_LISTBOX::rowAt(float mouseY) const {
    const float top = transform->world().position.y;
    const auto count = static_cast<std::uint32_t>(rows.size());
    std::uint32_t row = 0;
    if (rowHeight > 0) {
        // With the widget at y 200, a 100-pixel panel and 20-pixel rows, a pointer at 215 gives
        // (215 - 200 + 50) / 20 = 3.25, row 3. A negative place becomes the largest unsigned value
        // and is clamped below.
        const float place = std::trunc((mouseY - top + panelHeight() * 0.5f) / static_cast<float>(rowHeight));
        row = place < 0.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(place);
    }
    if (row >= count) {
        row = count - 1;  // the last row; -1 without rows
    }
    return static_cast<std::int32_t>(row);
}

JS_GUI_EVENT* JC_GUI_LISTBOX::onMouseDown() {
    event.code = GUI_EVENT_NONE;
    // A press needs focus from an earlier move, the left button at 1 and the pointer in the area.
    if (!focused || leftButtonState() != 1 || area == nullptr || !JS_HIT_AREA::contains(*area, lastMouse.x, lastMouse.y)) {
        return nullptr;
    }
    selection = rowAt(lastMouse.y);
    event.code = GUI_EVENT_PRESS;
    return &event;
}

JS_GUI_EVENT* JC_GUI_LISTBOX::onMouseUp() {
    if (!focused) {
        return nullptr;
    }
    const auto last = static_cast<std::int32_t>(rows.size()) - 1;
    // A byte of -1 for Down or Up moves the selection; Down is checked first and wins when both
    // read -1.
    if (keyByte(kKeyDown) == -1) {
        if (selection < last) {
            ++selection;
        }
    } else if (keyByte(kKeyUp) == -1) {
        // Shrinks by one, not below the first row: without a selection the first row is taken.
        if (selection > 0) {
            --selection;
        } else if (last >= 0) {
            selection = 0;
        }
    }
    return nullptr;
}

void JC_GUI_LISTBOX::draw() {
    if (!loaded) {
        return;
    }
    panel->draw();
    const JS_TRANSFORM centre = panel->transform->world();
    const float width = panelWidth();
    const float height = panelHeight();
    const std::int32_t h = rowHeight;
    const std::int32_t lineHeight = font != nullptr ? font->lineHeight() : 0;
    // With a 200-pixel panel and a divisor of 10, text starts 80 pixels left of the centre, 20
    // pixels in from the left edge.
    const float x0 = centre.position.x - (width * 0.5f - width / static_cast<float>(leftInsetDivisor));
    // With a 100-pixel panel, 20-pixel rows and a 12-pixel line, y0 is the centre minus 46: the
    // top edge plus half a row, less half a line, so text is centred in the row.
    const float y0 = centre.position.y - (height * 0.5f - static_cast<float>(h / 2) + static_cast<float>(lineHeight / 2));
    // Only the first visibleRows rows are drawn; a negative count draws none.
    const std::size_t drawn = std::min(rows.size(), static_cast<std::size_t>(std::max(visibleRows, 0)));
    for (std::size_t i = 0; i < drawn; ++i) {
        // Row 1 with 20-pixel rows in a 100-pixel panel is centred 30 pixels above the widget's
        // centre.
        const float rowCentre = static_cast<float>(static_cast<std::int32_t>(i) * h) - height * 0.5f + static_cast<float>(h / 2);
        if (rowQuad != nullptr) {
            rowQuad->transform->position = {0.0f, rowCentre, 0.0f};
            rowQuad->draw();
        }
        const bool selected = static_cast<std::int32_t>(i) == selection;
        if (selected) {
            selectionQuad->transform->position = {0.0f, rowCentre, 0.0f};
            selectionQuad->draw();
        }
        if (font != nullptr) {
            // One font quad serves every row, so its colour is set again for each row.
            font->quad()->setColor(selected ? selectedTextColour : textColour);
            // Rows are names as typed: drawn as they stand, never read as a format.
            font->drawText(static_cast<float>(textOffsetX) + std::trunc(x0),
                           std::trunc(static_cast<float>(static_cast<std::int32_t>(i) * h) + y0) + static_cast<float>(textOffsetY),
                           rows[i].c_str());
        }
    }
}

}  // namespace QEL
