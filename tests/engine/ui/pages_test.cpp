// Paged item grids: cards made from a pages element (by the owner delegate, the grid or as plain
// cards), laid out row by row and page by page, gathered for drawing, clicked through the grid's
// release, and turned by code and by drags.

#include "engine/ui/pages.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "engine/resources/string_table.h"
#include "engine/ui/label.h"
#include "engine/ui/page_number.h"

namespace {

using namespace QEL;

// A widget that answers the release pass with a click when armed, and counts resource loads.
class ClickProbe : public JC_GUI_OBJECT {
public:
    // Takes only an id; the probe is added into a card's tree by hand rather than read from a GUI
    // element.
    explicit ClickProbe(std::int32_t id) : JC_GUI_OBJECT(id) {}
    // Returns a pointer to its own member event, refilled with the click code on each armed
    // release; while unarmed it reports nothing, so the release result shows whether the widget
    // alone decided it.
    JS_GUI_EVENT* onMouseUp() override {
        if (!armed) {
            return nullptr;
        }
        event.code = GUI_EVENT_CLICK;
        return &event;
    }
    // Each counter goes up once per call, letting the tests check that a grid's open and close
    // reach widgets added inside a card's tree.
    void loadResources() override { ++loads; }
    void releaseResources() override { ++releases; }
    bool armed = false;
    int loads = 0;
    int releases = 0;
};

// Owner delegate that records each index it is offered, every clicked card, each reported page and
// how many drags began; an element with refuse set makes it return null.
struct RecordingOwner final : JIPagesDelegate {
    JCPagesItem* createItem(const pugi::xml_node& element, std::int32_t index) override {
        if (element.attribute("refuse").as_bool()) {
            return nullptr;
        }
        // Only accepted elements are recorded, so the list shows which indices the grid handed
        // out; in the owner test they run 0, 1, 2 across four elements.
        indices.push_back(index);
        auto* item = new JCPagesItem(element, index, nullptr);
        // The marker property lets a test tell an owner-made card from a grid-made or plain one.
        item->properties.setString("made_by", "owner");
        return item;
    }
    // Appends to the shared log so the click-order test can compare it with the grid's own entry.
    void onItemClicked(JCPagesItem* item) override {
        clicked.push_back(item);
        log.push_back("owner click");
    }
    void onDragStarted() override { ++drags; }
    void onPageChanged(std::int32_t page) override { pages.push_back(page); }

    std::vector<std::int32_t> indices;
    std::vector<JCPagesItem*> clicked;
    std::vector<std::int32_t> pages;
    std::vector<std::string> log;
    int drags = 0;
};

// A grid that makes its own cards for elements named "own" and logs its click hook.
class OwnGrid : public JCPages {
public:
    JCPagesItem* createItem(const pugi::xml_node& element, std::int32_t index) override {
        // Any other element name gets null, and the tests then expect a plain card for it when no
        // owner is set.
        if (std::string(element.name()) != "own") {
            return nullptr;
        }
        auto* item = new JCPagesItem(element, index, nullptr);
        item->properties.setString("made_by", "grid");
        return item;
    }
    void onItemClicked(JCPagesItem* item) override {
        clicked.push_back(item);
        if (log != nullptr) {
            log->push_back("grid click");
        }
    }
    std::vector<JCPagesItem*> clicked;
    // Optional pointer into the owner's log; when left null the click is only recorded in clicked.
    std::vector<std::string>* log = nullptr;
};

// Builds count item elements, each with an empty GUI tree and a property n set to its position;
// for example cards(2) gives n values 0 and 1, both sized 100 by 80 unless another size is passed.
std::string cards(int count, const char* size = "100 80") {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += std::string("<item size=\"") + size + "\"><GUI/><property><param key=\"n\" value=\"" +
                std::to_string(i) + "\"/></property></item>";
    }
    return text;
}

// The returned node points into the document, so the document must outlive every use of it; each
// caller keeps it in the same scope as the load.
pugi::xml_node parse(pugi::xml_document& document, const std::string& text) {
    EXPECT_TRUE(document.load_string(text.c_str()));
    return document.document_element();
}

// A 3 x 2 grid of 100 x 80 cards, 10 pixels apart, centred on the screen, whose slide rectangle is
// the whole screen. Page 0's first card stands at (402, 339).
class PagesGrid : public ::testing::Test {
protected:
    // Six cards per page; with 100 by 80 cards and 10-pixel gaps the columns sit 110 apart at
    // -110, 0 and 110 and the rows 90 apart at -45 and 45, which with pos 512 384 puts the first
    // card at 402 339.
    static constexpr const char* kGrid =
        R"(<pages cols="3" rows="2" interval_x="10" interval_y="10" turn_type="SLIDE_HORIZONTAL" )"
        R"(pos="512 384" slide_rect="0 0 1024 768">)";

    // The attributes must open the pages element without closing it, since the cards and the
    // closing tag are appended here; no string table is passed, so labels keep their keys.
    void loadGrid(JCPages& into, int count, const std::string& attributes = kGrid) {
        pugi::xml_document document;
        into.load(parse(document, attributes + cards(count) + "</pages>"), nullptr);
    }
    // Sends count ticks at the given step, so frames(20) at 0.05 seconds advances one second and
    // frames(30) a second and a half; the step is set back to zero afterwards so the global is not
    // left set for later messages.
    void frames(int count, float seconds = 0.05f) {
        gEngineCallbacks.frameTime = seconds;
        for (int i = 0; i < count; ++i) {
            grid.message(MSG_TICK, 0, 0, 0, 0);
        }
        gEngineCallbacks.frameTime = 0.0f;
    }
    // Puts the pointer at x, y through the input object, sends press and release with the same key
    // and returns the release's answer: 1 for a click in these tests, 0 for none, RESULT_STOP
    // after a long drag.
    std::int32_t clickAt(JCPages& target, int x, int y, std::intptr_t key = 1) {
        input.onMouseMove(x, y);
        target.message(MSG_BUTTON_PRESSED, 0, 0, 0, key);
        return target.message(MSG_BUTTON_RELEASED, 0, 0, 0, key);
    }
    std::int32_t clickAt(int x, int y, std::intptr_t key = 1) { return clickAt(grid, x, y, key); }
    static JS_VECTOR3 at(const JCPagesItem* item) { return item->transform.position; }

    // The settings record is made on first use, which clears the engine objects: before the input.
    bool settingsMade_ = (appSettings(), true);
    JC_INPUT input;
    // Declared after the input, so it is built after it and destroyed before it.
    JCPages grid;
};

TEST_F(PagesGrid, CardsFillPagesRowByRowCentredOnTheGrid) {
    // Seven cards at six per page: two pages, the second holding one card.
    loadGrid(grid, 7);
    grid.open();
    ASSERT_EQ(grid.items.size(), 7u);
    EXPECT_EQ(grid.itemsPerPage, 6);
    EXPECT_EQ(grid.pageCount, 2);
    EXPECT_EQ(grid.slideEffect.pageCount, 2);
    // Positions are local to the grid's transform: the first six fill page 0 row by row, and the
    // seventh takes page 1's first slot at -110 + 1024 = 914.
    const float expected[7][2] = {{-110, -45}, {0, -45}, {110, -45}, {-110, 45}, {0, 45}, {110, 45}, {914, -45}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at(grid.items[i]).x, expected[i][0]);
        EXPECT_EQ(at(grid.items[i]).y, expected[i][1]);
        EXPECT_EQ(grid.items[i]->index(), i);
        EXPECT_EQ(grid.items[i]->transform.parent, &grid.transform);
    }
    // The seventh card: column 0, row 0 of page 1, one turn offset (the screen width) to the right.
    EXPECT_EQ(at(grid.items[6]).x - at(grid.items[0]).x, 1024.0f);
    // World x adds the grid's 512 to the card's 914, showing that the card's tree is placed under
    // the card's transform.
    EXPECT_EQ(grid.items[6]->gui->rootWidget->transform->world().position.x, 512.0f - 110.0f + 1024.0f);
}

TEST_F(PagesGrid, VerticalPagesStackDownwardsByTheTurnOffset) {
    // Thirteen cards at six per page need three pages, the last holding one card.
    loadGrid(grid, 13,
             R"(<pages cols="3" rows="2" interval_x="10" interval_y="10" turn_type="SLIDE_VERTICAL" )"
             R"(turn_offset="800 600">)");
    grid.open();
    EXPECT_EQ(grid.pageCount, 3);
    // Vertical turning keeps each card's column and shifts it down by 600, the second number of
    // turn_offset, per page.
    EXPECT_EQ(at(grid.items[6]).x, at(grid.items[0]).x);
    EXPECT_EQ(at(grid.items[6]).y - at(grid.items[0]).y, 600.0f);
    EXPECT_EQ(at(grid.items[12]).y - at(grid.items[0]).y, 1200.0f);
    // The slide effect's pages go up by the same step.
    ASSERT_EQ(grid.slideEffect.pageTransforms().size(), 3u);
    // The slide effect moves the grid up one offset per page, so showing page 2 takes -1200 to
    // bring cards placed at +1200 to where page 0's stood.
    EXPECT_EQ(grid.slideEffect.pageTransforms()[2].position.y, -1200.0f);
}

TEST_F(PagesGrid, AttributesSetTheGridAndItsSlideEffect) {
    // Each case lists the attributes added to a two-by-one grid and what the grid and its slide
    // effect should hold after loading.
    struct Case {
        const char* attributes;
        std::int32_t turnType;
        float speed;
        float time;
        JS_VECTOR2 offset;
        JS_RECTf rect;
        JS_VECTOR3 position;
    };
    // The expected default turn offset is the screen size from the settings record.
    const JS_VECTOR2 screen{static_cast<float>(appSettings().width), static_cast<float>(appSettings().height)};
    // An unrecognised turn type falls back to momental, yet in that case turn_speed is not kept
    // while turn_time is; with MOMENTAL spelled out the speed is kept and the time stays zero.
    const Case cases[] = {
        {R"(turn_type="MOMENTAL" turn_speed="3.5")", TURN_MOMENTAL, 3.5f, 0.0f, screen, {}, {}},
        {R"(turn_type="sideways" turn_speed="3.5" turn_time="0.4")", TURN_MOMENTAL, 0.0f, 0.4f, screen, {}, {}},
        {R"(turn_type="SLIDE_HORIZONTAL" turn_offset="900 700" pos="300 200" slide_rect="10 20 30 40")",
         TURN_SLIDE_HORIZONTAL, 0.0f, 0.0f, {900.0f, 700.0f}, {10.0f, 20.0f, 30.0f, 40.0f}, {300.0f, 200.0f, 0.0f}},
        // Fewer than four numbers leave the effect's own rectangle.
        {R"(turn_type="SLIDE_VERTICAL" slide_rect="1 2 3")", TURN_SLIDE_VERTICAL, 0.0f, 0.0f, screen,
         JCSlideEffect().slideRect, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        JCPages pages;
        pugi::xml_document document;
        // Self-closing element with no cards, so pageCount stays 0 although itemsPerPage is
        // already cols times rows, 2.
        pages.load(parse(document, std::string("<pages cols=\"2\" rows=\"1\" ") + c.attributes + "/>"), nullptr);
        EXPECT_EQ(pages.turnType, c.turnType);
        EXPECT_EQ(pages.slideEffect.turnType, c.turnType);
        EXPECT_EQ(pages.turnSpeed, c.speed);
        EXPECT_EQ(pages.turnTime, c.time);
        EXPECT_EQ(pages.turnOffset.x, c.offset.x);
        EXPECT_EQ(pages.turnOffset.y, c.offset.y);
        EXPECT_EQ(pages.slideEffect.pageOffset.x, c.offset.x);
        EXPECT_EQ(pages.slideEffect.pageOffset.y, c.offset.y);
        EXPECT_EQ(pages.slideEffect.slideRect.left, c.rect.left);
        EXPECT_EQ(pages.slideEffect.slideRect.top, c.rect.top);
        EXPECT_EQ(pages.slideEffect.slideRect.right, c.rect.right);
        EXPECT_EQ(pages.slideEffect.slideRect.bottom, c.rect.bottom);
        EXPECT_EQ(pages.transform.position.x, c.position.x);
        EXPECT_EQ(pages.transform.position.y, c.position.y);
        EXPECT_EQ(pages.itemsPerPage, 2);
        EXPECT_EQ(pages.pageCount, 0);
    }
}

TEST_F(PagesGrid, CardsComeFromTheOwnerDelegateTheGridOrAsPlainCards) {
    // Four elements: a plain item sized 1 by 1, one the owner refuses, one named own sized 2 by 2
    // and another plain item sized 3 by 3.
    const std::string children = R"(<item size="1 1"/><item refuse="1"/><own size="2 2"/><item size="3 3"/>)";
    {
        // The owner makes every card; a refused element uses up no index.
        RecordingOwner owner;
        OwnGrid pages;
        // Set before load, since the cards are made while the element is read.
        pages.ownerDelegate = &owner;
        pugi::xml_document document;
        pages.load(parse(document, "<pages cols=\"2\" rows=\"2\">" + children + "</pages>"), nullptr);
        ASSERT_EQ(pages.items.size(), 3u);
        // The refused element is skipped without an index, so the own element gets 1 and the last
        // item 2.
        EXPECT_EQ(owner.indices, (std::vector<std::int32_t>{0, 1, 2}));
        EXPECT_EQ(pages.items[1]->index(), 1);
        // The width comes from the own element's size attribute.
        EXPECT_EQ(pages.items[1]->width, 2);
        for (JCPagesItem* item : pages.items) {
            // Even the own element went to the owner, so the grid's createItem is not used while
            // an owner accepts.
            EXPECT_EQ(item->property("made_by")->text(), "owner");
        }
    }
    {
        // Without an owner: the grid's own cards, plain cards for the rest (also the "refused").
        OwnGrid pages;
        pugi::xml_document document;
        pages.load(parse(document, "<pages cols=\"2\" rows=\"2\">" + children + "</pages>"), nullptr);
        // Without an owner nothing is refused, so all four elements become cards.
        ASSERT_EQ(pages.items.size(), 4u);
        EXPECT_EQ(pages.items[2]->property("made_by")->text(), "grid");
        // Plain cards carry no made_by property, so the lookup gives null.
        EXPECT_EQ(pages.items[0]->property("made_by"), nullptr);
        EXPECT_EQ(pages.items[3]->index(), 3);
        EXPECT_EQ(pages.items[3]->height, 3);
        // Four cards fill a two-by-two page exactly, giving one page.
        EXPECT_EQ(pages.pageCount, 1);
    }
}

TEST_F(PagesGrid, TheDrawRootGathersAllCardsOrOnlyTheCurrentPage) {
    loadGrid(grid, 7);
    // Matches each child of the draw root's widget to the card whose tree it is, keeping the draw
    // root's order.
    const auto gathered = [&] {
        std::vector<JCPagesItem*> result;
        for (JC_GUI_OBJECT* widget : grid.drawRoot.rootWidget->children) {
            for (JCPagesItem* item : grid.items) {
                if (item->gui != nullptr && item->gui->rootWidget == widget) {
                    result.push_back(item);
                }
            }
        }
        return result;
    };
    EXPECT_EQ(gathered().size(), 7u);
    // All seven trees land in the first depth list.
    ASSERT_FALSE(grid.drawRoot.depthLists.empty());
    EXPECT_EQ(grid.drawRoot.depthLists[0].size(), 7u);

    // With pageOnly set, a rebuild gathers only the current page's cards: index 6 alone for page
    // 1, indices 0 to 5 for page 0.
    grid.pageOnly = true;
    grid.currentPage = 1;
    grid.rebuildDrawList();
    EXPECT_EQ(gathered(), std::vector<JCPagesItem*>{grid.items[6]});
    grid.currentPage = 0;
    grid.rebuildDrawList();
    EXPECT_EQ(gathered().size(), 6u);
    grid.currentPage = 2;  // beyond the last card
    grid.rebuildDrawList();
    EXPECT_TRUE(gathered().empty());

    // A gathered tree's transform stays under its card.
    grid.pageOnly = false;
    grid.rebuildDrawList();
    // The tree joins the draw root as a widget child while its transform keeps the card as parent,
    // so drawing follows the card's place.
    EXPECT_EQ(grid.items[3]->gui->rootWidget->parent, grid.drawRoot.rootWidget);
    EXPECT_EQ(grid.items[3]->gui->rootWidget->transform->parent, &grid.items[3]->transform);

    // Removing takes the card out of the list and the drawing, leaving pages and layout.
    JCPagesItem* removed = grid.items[3];
    // A second removal of the same card finds nothing and returns false.
    EXPECT_TRUE(grid.removeItem(removed));
    EXPECT_FALSE(grid.removeItem(removed));
    EXPECT_EQ(grid.items.size(), 6u);
    EXPECT_EQ(gathered().size(), 6u);
    // Removal does not recompute pages: six cards remain, but the count stays two.
    EXPECT_EQ(grid.pageCount, 2);
    // The removed card is no longer in the grid's list, so the test frees it itself.
    delete removed;
}

TEST_F(PagesGrid, ACardMadeElsewhereJoinsTheGridOneAtATime) {
    loadGrid(grid, 6);
    EXPECT_EQ(grid.pageCount, 1);
    pugi::xml_document document;
    // The index 41 belongs to the card; its place in the grid comes from its slot in the list, not
    // from this number.
    auto* card = new JCPagesItem(parse(document, cards(1)), 41, nullptr);
    // Adding updates the page count in both the grid and the slide effect and gathers the tree at
    // once, without a rebuild call.
    EXPECT_TRUE(grid.addItem(card));
    EXPECT_FALSE(grid.addItem(card));  // already there: owned once
    EXPECT_FALSE(grid.addItem(nullptr));
    ASSERT_EQ(grid.items.size(), 7u);
    EXPECT_EQ(grid.items.back(), card);
    EXPECT_EQ(card->transform.parent, &grid.transform);
    EXPECT_EQ(grid.pageCount, 2);
    EXPECT_EQ(grid.slideEffect.pageCount, 2);
    EXPECT_EQ(card->gui->rootWidget->parent, grid.drawRoot.rootWidget);  // gathered for drawing
    grid.open();
    // Seventh in the list, so page 1, column 0: -110 + 1024 = 914.
    EXPECT_EQ(at(card).x, 914.0f);  // column 0, row 0 of page 1
    EXPECT_EQ(at(card).y, -45.0f);
}

TEST_F(PagesGrid, CardsWithoutATreeAreNeitherDrawnNorClicked) {
    pugi::xml_document document;
    // The first item has no GUI child, so it gets no tree; the second comes from cards and has
    // one.
    grid.load(parse(document, std::string(kGrid) + R"(<item size="100 80"/>)" + cards(1) + "</pages>"), nullptr);
    grid.open();
    // Only the second card's tree is gathered.
    EXPECT_EQ(grid.drawRoot.rootWidget->children.size(), 1u);
    EXPECT_EQ(clickAt(402, 339), 0);  // the tree-less first card
    // x 512 is the second column's centre, where the card with a tree stands.
    EXPECT_EQ(clickAt(512, 339), 1);
}

TEST_F(PagesGrid, ReleaseClicksTheCardUnderTheMouseBordersIncluded) {
    RecordingOwner owner;
    OwnGrid pages;
    // Pointing the grid at the owner's log puts both click hooks into one list.
    pages.log = &owner.log;
    pages.ownerDelegate = &owner;
    loadGrid(pages, 7);
    pages.open();
    // The first card spans x 352..452 and y 299..379.
    struct Case {
        int x;
        int y;
        bool hit;
    };
    // Each pair probes one edge of the first card from inside and one pixel outside: 402 plus or
    // minus 50 across and 339 plus or minus 40 down, with both ends counted as hits.
    const Case cases[] = {{352, 339, true},  {351, 339, false}, {452, 339, true}, {453, 339, false},
                          {402, 299, true},  {402, 298, false}, {402, 379, true}, {402, 380, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        owner.clicked.clear();
        pages.clicked.clear();
        // A hit answers 1 and reaches the owner once, and the grid's hook sees the same card.
        EXPECT_EQ(clickAt(pages, c.x, c.y), c.hit ? 1 : 0);
        EXPECT_EQ(owner.clicked.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(owner.clicked[0], pages.items[0]);
            EXPECT_EQ(pages.clicked, owner.clicked);
        }
    }
    // The owner hears of the click before the grid.
    owner.log.clear();
    clickAt(pages, 402, 339);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"owner click", "grid click"}));
    // The right button counts too; other keys never do.
    EXPECT_EQ(clickAt(pages, 402, 339, 2), 1);
    EXPECT_EQ(clickAt(pages, 402, 339, 4), 0);
    EXPECT_EQ(clickAt(pages, 402, 339, 13), 0);
    // Page 1's card lies off screen; its place on page 0's layout is not hit-tested either.
    owner.clicked.clear();
    // Only the page number changes; the grid's transform stays at 512, so page 1's card appears at
    // 402 + 1024 on screen and page 0's cards are no longer tested.
    pages.currentPage = 1;
    EXPECT_EQ(clickAt(pages, 402, 339), 0);
    EXPECT_EQ(clickAt(pages, 402 + 1024, 339), 1);
    ASSERT_EQ(owner.clicked.size(), 1u);
    EXPECT_EQ(owner.clicked[0], pages.items[6]);
}

TEST_F(PagesGrid, AWidgetEventOnACardClicksItWherever) {
    loadGrid(grid, 2);
    grid.open();
    // The probe sits in the second card's tree, and the pointer at 10, 10 is far from any card, so
    // only the widget's own event can make a click.
    auto* probe = static_cast<ClickProbe*>(grid.items[1]->gui->rootWidget->addChild(new ClickProbe(9)));
    EXPECT_EQ(clickAt(10, 10), 0);
    probe->armed = true;
    // Armed, the probe's click makes the release answer 1, and the card's gui keeps the event
    // tagged with the probe's id, 9.
    EXPECT_EQ(clickAt(10, 10), 1);
    ASSERT_NE(grid.items[1]->gui->lastEvent, nullptr);
    EXPECT_EQ(grid.items[1]->gui->lastEvent->id, 9);
}

TEST_F(PagesGrid, AShortDragStillClicksALongerOneDoesNot) {
    RecordingOwner owner;
    grid.ownerDelegate = &owner;
    loadGrid(grid, 7);
    grid.open();
    // Three pixels is the longest drag that still counts as a click; four turns the release into
    // RESULT_STOP.
    for (int distance : {3, 4}) {
        SCOPED_TRACE(distance);
        owner.clicked.clear();
        input.onMouseMove(420, 339);
        grid.message(MSG_BUTTON_PRESSED, 0, 0, 0, 1);
        input.onMouseMove(420 - distance, 339);
        grid.message(MSG_MOUSE_MOVED, 0, 0, 0, 0);
        // The grid follows the pointer while dragging: 512 minus the drag distance.
        EXPECT_EQ(grid.transform.position.x, 512.0f - static_cast<float>(distance));
        const std::int32_t result = grid.message(MSG_BUTTON_RELEASED, 0, 0, 0, 1);
        EXPECT_EQ(result, distance == 3 ? 1 : RESULT_STOP);
        EXPECT_EQ(owner.clicked.size(), distance == 3 ? 1u : 0u);
        // One second of ticks at 0.05 seconds brings the grid back to its start at 512.
        frames(20);  // falls back
        EXPECT_EQ(grid.transform.position.x, 512.0f);
    }
    // Both drags were reported to the owner, including the three-pixel one that still clicked.
    EXPECT_EQ(owner.drags, 2);
}

TEST_F(PagesGrid, WithoutASlideRectangleOnlyCodeTurnsThePages) {
    RecordingOwner owner;
    grid.ownerDelegate = &owner;
    // No turn_type or slide_rect here; the 200-pixel drag below neither moves the grid nor reports
    // a drag.
    loadGrid(grid, 13, R"(<pages cols="3" rows="2" interval_x="10" interval_y="10" pos="512 384">)");
    grid.open();
    input.onMouseMove(500, 300);
    grid.message(MSG_BUTTON_PRESSED, 0, 0, 0, 1);
    input.onMouseMove(300, 300);
    grid.message(MSG_MOUSE_MOVED, 0, 0, 0, 0);
    grid.message(MSG_BUTTON_RELEASED, 0, 0, 0, 1);
    EXPECT_EQ(grid.transform.position.x, 512.0f);
    EXPECT_EQ(owner.drags, 0);

    // Code still turns the page: after 1.5 seconds the grid sits one screen width left, at 512 -
    // 1024, and the owner hears of page 1.
    grid.nextPage();
    frames(30);
    EXPECT_EQ(grid.transform.position.x, 512.0f - 1024.0f);
    EXPECT_EQ(grid.currentPage, 1);
    EXPECT_EQ(owner.pages, std::vector<std::int32_t>{1});
    grid.nextPage();
    frames(30);
    grid.nextPage();  // no fourth page
    frames(30);
    // The turn past the last page is dropped and reports nothing, so only 1, 2 and then 1 again
    // reach the owner.
    EXPECT_EQ(grid.currentPage, 2);
    grid.previousPage();
    frames(30);
    EXPECT_EQ(grid.currentPage, 1);
    EXPECT_EQ(owner.pages, (std::vector<std::int32_t>{1, 2, 1}));
    // The turned page's cards stand where page 0's stood.
    EXPECT_EQ(grid.items[6]->gui->rootWidget->transform->world().position.x, 402.0f);
}

TEST_F(PagesGrid, OpenLoadsTheCardsAndLaysThemOutCloseReleases) {
    // Three cards with cols and rows already read; the grid has not been opened yet.
    loadGrid(grid, 3);
    // The probe is added to the third card's tree before the open message, so it must receive the
    // load.
    auto* probe = static_cast<ClickProbe*>(grid.items[2]->gui->rootWidget->addChild(new ClickProbe(4)));
    // Cards arriving after "cols" and "rows" wait for open to be placed.
    EXPECT_EQ(at(grid.items[2]).x, 0.0f);
    grid.message(MSG_OPEN, 0, 0, 0, 0);
    // Opening loads resources down into each card's tree, once for the probe, and places the third
    // card in column 2 at x 110.
    EXPECT_EQ(probe->loads, 1);
    EXPECT_EQ(at(grid.items[2]).x, 110.0f);
    grid.message(MSG_CLOSE, 0, 0, 0, 0);
    // Closing releases them again, once.
    EXPECT_EQ(probe->releases, 1);
}

TEST_F(PagesGrid, ZeroColumnsGiveNoPagesAndNothingToHit) {
    // Zero columns make no page for the four cards; with pageOnly set, the rebuild gathers no tree
    // and a click at the grid's centre hits nothing.
    loadGrid(grid, 4, R"(<pages cols="0" rows="2" pos="512 384">)");
    grid.pageOnly = true;
    grid.rebuildDrawList();
    EXPECT_EQ(grid.pageCount, 0);
    EXPECT_TRUE(grid.drawRoot.rootWidget->children.empty());
    EXPECT_EQ(clickAt(512, 384), 0);
}

TEST_F(PagesGrid, ThePageIndicatorFollowsTheGridAndTurnsIt) {
    pugi::xml_document indicatorXml;
    ASSERT_TRUE(indicatorXml.load_string(R"(<PAGE_NUMBER ID="9" FILE="none dots.png"><BUTTONS>)"
                                         R"(<BUTTON ID="1" TEXTURE="none previous.png"/>)"
                                         R"(<BUTTON ID="2" TEXTURE="none next.png"/></BUTTONS></PAGE_NUMBER>)"));
    JCGUI_PageNumber indicator(indicatorXml.document_element());
    RecordingOwner owner;
    grid.ownerDelegate = &owner;

    // One page: the indicator hides.
    loadGrid(grid, 6);
    // Attaching copies the grid's page count into the indicator's page and hides the indicator
    // while there is only one page.
    grid.setPageNumber(&indicator);
    EXPECT_EQ(indicator.page->pageCount, 1u);
    EXPECT_FALSE(indicator.visible);

    // A seventh card makes a second page: the indicator shows.
    pugi::xml_document more;
    // Loading again appends: this element carries no cols or rows, yet the grid keeps six per
    // page, now holds seven cards on two pages, and tells the attached indicator.
    grid.load(parse(more, "<pages>" + cards(1) + "</pages>"), nullptr);
    EXPECT_EQ(grid.pageCount, 2);
    EXPECT_EQ(indicator.page->pageCount, 2u);
    EXPECT_TRUE(indicator.visible);

    // A button click moves the indicator's page and calls its closure: the grid turns there.
    ASSERT_TRUE(indicator.page->pageChanged);
    // The closure takes its target from the indicator's page, so currentPage is set before the
    // call.
    indicator.page->currentPage = 1;
    indicator.page->pageChanged();
    frames(30);
    EXPECT_EQ(grid.currentPage, 1);
    EXPECT_EQ(owner.pages, std::vector<std::int32_t>{1});

    // A slide from code moves the indicator along.
    grid.previousPage();
    frames(30);
    EXPECT_EQ(indicator.page->currentPage, 0);

    // Without the turning flag the indicator's clicks leave the grid alone.
    grid.indicatorTurning = false;
    indicator.page->currentPage = 1;
    indicator.page->pageChanged();
    frames(30);
    // The grid stays on page 0 and the owner hears of no new page.
    EXPECT_EQ(grid.currentPage, 0);
    EXPECT_EQ(owner.pages, (std::vector<std::int32_t>{1, 0}));

    indicator.page->currentPage = 0;
    // Detaching with null; the indicator was set back to page 0 first, so the check below shows it
    // was not moved.
    grid.setPageNumber(nullptr);
    grid.nextPage();
    frames(30);
    EXPECT_EQ(grid.currentPage, 1);
    EXPECT_EQ(indicator.page->currentPage, 0);  // detached: no longer told

    // Attached again, as a window's indicator goes from one grid to another, it marks this grid's
    // page.
    grid.setPageNumber(&indicator);
    // Reattaching copies the grid's current page, 1, into the indicator.
    EXPECT_EQ(indicator.page->currentPage, 1);
}

TEST(PagesItem, MessagesAndWidgetVisibility) {
    pugi::xml_document document;
    // A free-standing card with index 5, a GUI tree and one property, price.
    JCPagesItem item(parse(document, R"(<item size="64 48"><GUI/><property><param key="price" value="12"/>)"
                                     R"(</property></item>)"),
                     5, nullptr);
    EXPECT_EQ(item.index(), 5);
    // Position takes x and y only: the z argument 9 is dropped and z stays 0.
    EXPECT_EQ(item.message(MSG_SET_POSITION, 7.0f, 8.0f, 9.0f, 0), 1);
    EXPECT_EQ(item.transform.position.x, 7.0f);
    EXPECT_EQ(item.transform.position.z, 0.0f);
    // Width and height answer with the size attribute, 64 by 48.
    EXPECT_EQ(item.message(MSG_WIDTH, 0, 0, 0, 0), 64);
    EXPECT_EQ(item.message(MSG_HEIGHT, 0, 0, 0, 0), 48);
    JS_TRANSFORM parent;
    // The parent transform travels in the last integer argument, as a pointer cast to intptr_t.
    item.message(MSG_PARENT_TRANSFORM, 0, 0, 0, reinterpret_cast<std::intptr_t>(&parent));
    EXPECT_EQ(item.transform.parent, &parent);
    EXPECT_EQ(item.message(MSG_REFRESH, 0, 0, 0, 0), 1);
    EXPECT_EQ(item.message(MSG_OPEN, 0, 0, 0, 0), 1);
    // An unknown message id answers 0, where the handled ones above answer 1.
    EXPECT_EQ(item.message(77, 0, 0, 0, 0), 0);
    EXPECT_EQ(item.property("price")->intValue(), 12);
    // A key with no param gives null.
    EXPECT_EQ(item.propertyConst("none"), nullptr);

    JC_GUI_OBJECT* outer = item.gui->rootWidget->addChild(new JC_GUI_OBJECT(3));
    JC_GUI_OBJECT* inner = outer->addChild(new JC_GUI_OBJECT(4));
    // Hiding by id hides the widget found and its child too; a later call can show the child by
    // its own id.
    item.setGuiVisible(3, false);
    EXPECT_FALSE(outer->visible);
    EXPECT_FALSE(inner->visible);
    item.setGuiVisible(4, true);
    EXPECT_TRUE(inner->visible);
    item.setGuiVisible(99, false);  // no such widget

    // A default card has index -1 and no tree; hiding and a release both do nothing, and the
    // release answers 0.
    JCPagesItem bare;
    EXPECT_EQ(bare.index(), -1);
    EXPECT_EQ(bare.gui, nullptr);
    bare.setGuiVisible(3, false);
    EXPECT_EQ(bare.message(MSG_BUTTON_RELEASED, 0, 0, 0, 1), 0);
}

TEST(PagesItem, LabelsAreLocalisedThroughTheTableHandedToTheLoader) {
    pugi::xml_document rows;
    ASSERT_TRUE(rows.load_string("<Row><Cell><Data>pack01</Data></Cell><Cell><Data>First Strokes</Data></Cell></Row>"));
    JCStringTable strings;
    // The table is filled from one row whose first cell is the key and whose second is the text.
    strings.load(rows.first_child());
    const std::string grid =
        R"(<pages cols="2" rows="1"><item size="10 10"><GUI><PANEL ID="1" TEXTURE="f panel.png"><CONTEXT>)"
        R"(<WLABEL ID="2" FONT="f title.xml" FONT_TEXTURE="f title.png" TEXT="pack01"/></CONTEXT></PANEL>)"
        R"(<WLABEL ID="3" FONT="f title.xml" FONT_TEXTURE="f title.png" TEXT="no_row"/></GUI></item></pages>)";
    const auto labelText = [](JCPagesItem* item, std::int32_t id) {
        // Looks up a label by id anywhere under the card's tree and returns its text, or a marker
        // when the id is not a wide label.
        auto* label = dynamic_cast<JC_GUI_WLABEL*>(item->gui->rootWidget->findById(id));
        return label != nullptr ? label->text : std::wstring(L"(no label)");
    };
    {
        JCPages pages;
        pugi::xml_document document;
        // The table passed to load reaches the cards' trees and translates labels at any depth.
        pages.load(parse(document, grid), &strings);
        ASSERT_EQ(pages.items.size(), 1u);
        EXPECT_EQ(labelText(pages.items[0], 2), L"First Strokes");  // nested labels too
        EXPECT_EQ(labelText(pages.items[0], 3), L"no_row");         // a key without a row stays
    }
    {
        JCPages pages;  // no table: the texts stay keys
        pugi::xml_document document;
        pages.load(parse(document, grid), nullptr);
        EXPECT_EQ(labelText(pages.items[0], 2), L"pack01");
    }
}

TEST(PagesCopy, ACopyTurnsItsOwnTransform) {
    JCPages original;
    original.columns = 3;
    original.rows = 2;
    original.itemsPerPage = 6;
    original.turnType = TURN_SLIDE_VERTICAL;
    original.pageOnly = true;
    original.setPosition(100.0f, 50.0f);
    // The copy's slide effect targets the copy's own transform; turn type, position, counts and
    // flags carry over, and indicatorTurning, never set on the original, is true.
    JCPages copy(original);
    EXPECT_EQ(copy.slideEffect.target, &copy.transform);
    EXPECT_EQ(copy.slideEffect.turnType, TURN_SLIDE_VERTICAL);
    EXPECT_EQ(copy.transform.position.x, 100.0f);
    EXPECT_EQ(copy.itemsPerPage, 6);
    EXPECT_TRUE(copy.pageOnly);
    EXPECT_TRUE(copy.indicatorTurning);
}

// A pages document read through the repository; a missing one ends the process.
class PagesFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder named after the process id keeps concurrent runs apart, and any folder left
        // from before is removed first.
        root_ = std::filesystem::temp_directory_path() / ("quelmar_pages_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "grids");
        // One document of three cards on a two-by-one grid, written before the repository scans
        // the folder.
        std::ofstream(root_ / "grids" / "pages.xml")
            << R"(<?xml version="1.0"?><pages cols="2" rows="1">)" << cards(3) << "</pages>";
        // The paths and the global repository are saved here and put back in TearDown, so later
        // tests see them unchanged.
        savedPaths_ = enginePaths();
        enginePaths().resourcesFolder = root_.string() + "/";
        appSettings();
        savedRepository_ = gEngineObjects.repository;
        gEngineObjects.repository = &repository_;
        // The load must answer 1 for the one document written above.
        ASSERT_EQ(repository_.load("grids"), 1);
    }
    void TearDown() override {
        gEngineObjects.repository = savedRepository_;
        enginePaths() = savedPaths_;
        // The error code overload keeps a failed removal from throwing during teardown.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path root_;
    JS_ENGINE_PATHS savedPaths_;
    JC_REPOSITORY repository_;
    JC_REPOSITORY* savedRepository_ = nullptr;
};

TEST_F(PagesFile, LoadsTheFirstElementAndGivesTheDocumentBack) {
    JCPages grid;
    // The name is the folder, a space, then the file name, the same form that find is given below.
    grid.loadFile("grids pages.xml");
    EXPECT_EQ(grid.items.size(), 3u);
    // Three cards at two per page make two pages.
    EXPECT_EQ(grid.pageCount, 2);
    // A use count of zero shows the loader gave the document back after reading it.
    EXPECT_EQ(repository_.find("grids pages.xml")->useCount, 0);
}

TEST_F(PagesFile, AMissingDocumentIsFatal) {
    // Set in this process before the death test starts its child, which inherits the environment.
    setenv("QUELMAR_NO_DIALOGS", "1", 1);
    JCPages grid;
    // The missing document must end the child with exit code 255; any output is accepted.
    EXPECT_EXIT(grid.loadFile("grids missing.xml"), ::testing::ExitedWithCode(255), "");
}

}  // namespace
