// The pack list from its shipped window file over the game object and every shipped pack: the
// marks on the cards for runs of open and closed packs, what a click on an open, a closed and a
// locked pack opens in each kind of edition, buying a pack with money and through the store, the
// packs outliving the window, and a picture of the list with a locked pack.

#include "menu_windows_fixture.h"

#include "engine/core/text.h"
#include "engine/ui/label.h"
#include "engine/ui/page_number.h"
#include "game/app/purchases.h"
#include "game/screens/confirm_ex.h"
#include "game/screens/pack_window.h"
#include "game/screens/players.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class PackWindow : public menu_fixture::MenuWindowsTest {
protected:
    void SetUp() override {
        // ASSERT_NO_FATAL_FAILURE returns from SetUp on a fatal failure in the base set-up or the
        // pack loading, so no later step runs on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(MenuWindowsTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(loadPacks());
        // These two edition settings are only the defaults; the click and store tests overwrite
        // them case by case before showing the list.
        context_->edition().setString("free", "0");
        context_->edition().setString("pack_logic_stars", "1");
        add("Pack_Title", 11);
        add("Levels");
        add("Level_Title");
        for (const char* file : {"packs.xml", "confirm_pack_is_close.xml", "confirm_pack_is_close_order.xml",
                                 "confirm_pack_buy.xml", "confirm_pack_buy_dont_have_money.xml"}) {
            // The path is the folder name, a space, then the file; the streamed name tells which
            // of the five files failed to load.
            ASSERT_NE(windows().loadWindow(std::string("data/share/main/windows ") + file), nullptr) << file;
        }
        // The cast gives null if the window named "Packs" is not a gcWindow_Pack, and the next
        // assertion catches that as well as a missing window.
        packs_ = dynamic_cast<gcWindow_Pack*>(windows().find("Packs"));
        ASSERT_NE(packs_, nullptr);
    }

    JCPackList::Packs& normal() { return hub().packs.group(JCPackList::kNormalGroup); }
    // The index must be below normal().size(); the cases below size their state strings and level
    // loops to the shipped packs.
    JCPack& pack(std::size_t index) { return normal()[index]; }
    // Copies the page items so a test can index them; comparing them with &pack(i) holds because
    // the cards are the pack objects themselves.
    std::vector<JCPagesItem*> cards() { return {packs_->pages.items.begin(), packs_->pages.items.end()}; }

    // A missing property, a missing widget or a hidden widget all count as not shown, so an absent
    // mark reads as false instead of failing the test.
    static bool shows(JCPagesItem& card, const char* key) {
        const JCProperty* id = card.properties.find(key);
        QEL::JC_GUI_OBJECT* widget = id != nullptr ? card.gui->rootWidget->findById(id->intValue()) : nullptr;
        return widget != nullptr && widget->visible;
    }
    static std::wstring label(JCPagesItem& card, const char* key) {
        auto* widget = card.gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(card.properties.find(key)->intValue());
        return widget != nullptr ? widget->text : L"<none>";
    }
    // The packs open (1) or closed (0), in order; locked where the text says "L".
    void setPacks(const std::string& states) {
        // Each pack gets both flags, so 'L' means locked and not open, and any other character or
        // a position past the string's end means closed; "10L" over five packs gives open, closed,
        // locked, closed, closed.
        for (std::size_t i = 0; i < normal().size(); ++i) {
            const char state = i < states.size() ? states[i] : '0';
            pack(i).properties.setBool("is_open", state == '1');
            pack(i).properties.setBool("is_lock", state == 'L');
        }
        // The marks are read from the card widgets, so the cards are refreshed after the flags
        // change; without it they would show the previous states.
        packs_->refreshCards();
    }
    std::wstring message(const char* window) {
        auto* confirm = dynamic_cast<JCWindow_Confirm*>(windows().findVisible(window));
        // Gives "<not shown>" when the window is hidden, is not a confirmation, or has no message
        // label.
        return confirm != nullptr && confirm->message != nullptr ? confirm->message->text : L"<not shown>";
    }
    // The one confirmation of the pack list on screen, or "" for none.
    std::string shownConfirmation() {
        std::string shown;
        for (const char* name : {"confirm_pack_is_close", "confirm_pack_is_close_order", "confirm_pack_buy",
                                 "confirm_pack_buy_dont_have_money"}) {
            if (visible(name)) {
                // Names are joined with "+", so two confirmations up at once give a text that
                // never equals a single expected name.
                shown += (shown.empty() ? "" : "+") + std::string(name);
            }
        }
        return shown;
    }
    // 1 answers yes, -1 no, and any other value cancel; the settling lets the windows the answer
    // opens or closes finish their transitions.
    void answerBuy(std::int32_t answer) {
        auto* confirm = dynamic_cast<JCWindow_Confirm*>(windows().findVisible("confirm_pack_buy"));
        // These assertions return only from this helper, so on failure the calling loop goes on
        // with the question still open.
        ASSERT_NE(confirm, nullptr);
        ASSERT_TRUE(confirm->intResult);
        const std::int32_t id = answer == 1 ? JCWindow_Confirm::kYesId
                                : answer == -1 ? JCWindow_Confirm::kNoId
                                               : JCWindow_Confirm::kCancelId;
        confirm->onButtonClicked(id);
        settleTransitions();
    }
    // BuyingWithMoney deletes this file before each case, so its existence shows that this case
    // saved the player.
    bool saved() const { return std::filesystem::exists(context_->savePath() + JCPlayerManager::fileName); }

    gcWindow_Pack* packs_ = nullptr;
};

TEST_F(PackWindow, TheCardsAreTheNormalPacksInOrder) {
    ASSERT_EQ(cards().size(), normal().size());
    for (std::size_t i = 0; i < normal().size(); ++i) {
        EXPECT_EQ(cards()[i], &pack(i));
    }
    // Two rows of three: one page, so the indicator is not shown.
    EXPECT_EQ(packs_->pages.itemsPerPage, 6);
    EXPECT_EQ(packs_->pages.pageCount, 1);
    ASSERT_NE(packs_->pages.pageNumber, nullptr);
    EXPECT_EQ(packs_->pages.pageNumber->id(), 2);
}

TEST_F(PackWindow, TheLastOpenPackBeforeTheFirstClosedOneIsMarked) {
    struct Case {
        const char* states;
        // active is the index of the last open pack before the first closed one. "11100" gives 2
        // and "10000" gives 0. "11111" has no closed pack after its run and "00000" no open pack
        // before its first closed one, so both give none. In "10100" the run stops at index 1, so
        // the open pack at 2 is not marked.
        int active;  // -1: none
    };
    for (const Case& c : {Case{"11100", 2}, Case{"10000", 0}, Case{"11111", -1}, Case{"00000", -1},
                          Case{"10100", 0}}) {
        SCOPED_TRACE(c.states);
        setPacks(c.states);
        for (std::size_t i = 0; i < normal().size(); ++i) {
            SCOPED_TRACE(i);
            const bool open = c.states[i] == '1';
            // An open card shows its open mark and score, a closed card its closed mark and what
            // it requires; the two pairs never show together.
            EXPECT_EQ(shows(pack(i), "gui_open"), open);
            EXPECT_EQ(shows(pack(i), "gui_close"), !open);
            EXPECT_EQ(shows(pack(i), "gui_score"), open);
            EXPECT_EQ(shows(pack(i), "gui_required"), !open);
            EXPECT_EQ(shows(pack(i), "gui_active"), static_cast<int>(i) == c.active);
        }
    }
}

TEST_F(PackWindow, OpenCardsShowTheirStarsClosedOnesWhatTheyNeed) {
    // 5 levels with three stars and one with two: 17 of 3 x 12.
    for (std::size_t level = 0; level < 6; ++level) {
        // Only the first six levels get stars here, and the denominator below is worked out from
        // levelCount.
        pack(0).levelAt(level)->properties.setInt("stars", level < 5 ? 3 : 2);
    }
    setPacks("10L");
    EXPECT_EQ(label(pack(0), "gui_score"), L"17/" + std::to_wstring(3 * pack(0).levelCount()));
    // A closed card's requirement is the pack's condition_to_pass text, widened from UTF-8.
    EXPECT_EQ(label(pack(1), "gui_required"), QEL::utf8ToWide(pack(1).properties.find("condition_to_pass")->text()));
    // Locked: the seal and, bought with money, the price instead of the stars.
    EXPECT_TRUE(shows(pack(2), "gui_lock"));
    EXPECT_TRUE(shows(pack(2), "gui_price"));
    EXPECT_FALSE(shows(pack(2), "gui_required"));
    EXPECT_EQ(label(pack(2), "gui_price"), QEL::utf8ToWide(pack(2).properties.find("price")->text()));
    EXPECT_FALSE(shows(pack(1), "gui_lock"));

    // Where packs open one after another a closed card says so instead of counting stars.
    context_->edition().setString("pack_logic_stars", "0");
    // The edition setting is read again only when the cards are refreshed.
    packs_->refreshCards();
    EXPECT_FALSE(shows(pack(1), "gui_required"));
    EXPECT_TRUE(shows(pack(1), "gui_required_order"));
}

TEST_F(PackWindow, AClickOpensTheLevelsOrSaysWhyNot) {
    addPlayer();
    struct Case {
        const char* states;
        std::size_t clicked;
        bool free;
        bool byStars;
        // Each row gives the pack states, the clicked card, the edition kind, the opening rule,
        // the expected confirmation, whether the level list opens, and a number the message must
        // contain.
        const char* confirmation;  // "" : none
        bool levels;
        const char* number;        // the text the confirmation got, "" for none
    };
    const Case cases[] = {
        {"110", 1, false, true, "", true, ""},
        {"110", 0, true, true, "", true, ""},
        {"100", 1, false, true, "confirm_pack_is_close", false, "12"},
        {"100", 1, false, false, "confirm_pack_is_close_order", false, ""},
        // Sold for coins the new player does not have: no question, the shortfall at once.
        {"1L0", 1, false, true, "confirm_pack_buy_dont_have_money", false, "200"},
        {"1L0", 1, true, true, "confirm_pack_buy", false, "12"},
        {"1L0", 1, true, false, "confirm_pack_buy", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.states) + " click " + std::to_string(c.clicked) + (c.free ? " free" : " paid") +
                     (c.byStars ? " stars" : " order"));
        // The edition is set before the list is shown and the states are applied after, so the
        // cards are refreshed under this case's settings.
        context_->edition().setString("free", c.free ? "1" : "0");
        context_->edition().setString("pack_logic_stars", c.byStars ? "1" : "0");
        windows().show("Packs", true);
        settleTransitions();
        setPacks(c.states);
        packs_->onItemClicked(&pack(c.clicked));
        settleTransitions();
        EXPECT_EQ(shownConfirmation(), c.confirmation);
        EXPECT_EQ(visible("Levels"), c.levels);
        EXPECT_EQ(visible("Packs"), !c.levels);
        if (c.levels) {
            EXPECT_EQ(hub().packs.currentPack(), &pack(c.clicked));
        }
        // The message is checked only when a row names both a window and a number; it must also
        // hold no '%', so every placeholder of the shipped text was filled.
        if (*c.confirmation != '\0' && *c.number != '\0') {
            EXPECT_NE(message(c.confirmation).find(QEL::utf8ToWide(c.number)), std::wstring::npos)
                << QEL::wideToUtf8(message(c.confirmation));
            EXPECT_EQ(message(c.confirmation).find(L"%"), std::wstring::npos);
        }
        // Hides every window on a copy of the visible list, so hiding, which may take a window off
        // that list, does not disturb the loop; each case then starts with nothing shown.
        for (JCWindow* window : std::vector<JCWindow*>(windows().visible)) {
            window->hide(true);
        }
        settleTransitions();
    }
}

TEST_F(PackWindow, BuyingWithMoney) {
    struct Case {
        std::int32_t money;
        // answer is 1 yes, -1 no, 0 cancel. With 499 coins no question comes and the shortfall of
        // 1 shows at once; 500 with yes buys and leaves 0. With 900 coins, no and cancel buy
        // nothing, and yes after the player is removed buys nothing. In the last row the coins
        // drop to 499 before yes, so the shortfall shows with 499 held and 1 missing.
        std::int32_t answer;  // 2: no question is asked
        bool player;
        bool bought;
        bool short_;
        std::int32_t moneyAtAnswer = -1;  // spent elsewhere while the question stood
    };
    for (const Case& c : {Case{499, 2, true, false, true}, Case{500, 1, true, true, false},
                          Case{900, -1, true, false, false}, Case{900, 0, true, false, false},
                          Case{900, 1, false, false, false}, Case{900, 1, true, false, true, 499}}) {
        SCOPED_TRACE(std::to_string(c.money) + " answer " + std::to_string(c.answer) + (c.player ? "" : " no player"));
        // A fresh player and no save file in each case keep money and saved() from carrying over
        // between cases.
        hub().players.clear();
        std::filesystem::remove(context_->savePath() + JCPlayerManager::fileName);
        gcPlayer* player = addPlayer();
        player->statistic().setInt("money", c.money);
        JCPack& locked = pack(1);
        locked.properties.setUnsigned("price", 500);
        // The first level is closed beforehand, so the check below shows that a purchase opens it
        // along with the pack.
        locked.levelAt(0)->properties.setBool("is_open", false);
        setPacks("1L");
        windows().show("Packs", true);
        settleTransitions();
        packs_->onItemClicked(&locked);
        settleTransitions();
        if (!c.player) {
            // The player goes only after the question is up, so the answer finds no player.
            hub().players.clear();
        }
        EXPECT_EQ(visible("confirm_pack_buy"), c.answer != 2);
        if (c.moneyAtAnswer >= 0) {
            player->statistic().setInt("money", c.moneyAtAnswer);
        }
        if (c.answer != 2) {
            answerBuy(c.answer);
        }
        EXPECT_EQ(visible("confirm_pack_buy_dont_have_money"), c.short_);
        if (c.short_) {
            // The price, the coins held and the coins missing.
            const std::int32_t held = c.moneyAtAnswer >= 0 ? c.moneyAtAnswer : c.money;
            const std::wstring text = message("confirm_pack_buy_dont_have_money");
            for (const std::wstring& part : {std::wstring(L"costs 500 coins"), L"you have " + std::to_wstring(held),
                                            L"the " + std::to_wstring(500 - held) + L" still missing"}) {
                EXPECT_NE(text.find(part), std::wstring::npos) << QEL::wideToUtf8(text);
            }
        }
        // A purchase unlocks and opens the pack, opens its first level and writes the save;
        // without a purchase none of the four happens.
        EXPECT_EQ(locked.properties.find("is_lock")->intValue() == 0, c.bought);
        EXPECT_EQ(locked.properties.find("is_open")->intValue() != 0, c.bought);
        EXPECT_EQ(locked.levelAt(0)->properties.find("is_open")->intValue() != 0, c.bought);
        EXPECT_EQ(saved(), c.bought);
        if (c.player) {
            const std::int32_t held = c.moneyAtAnswer >= 0 ? c.moneyAtAnswer : c.money;
            // The coins drop by exactly the price on a purchase and are otherwise untouched.
            EXPECT_EQ(player->statistic().find("money")->intValue(), c.bought ? held - 500 : held);
        }
        if (c.bought) {
            // The card follows at once: open, without its seal.
            EXPECT_TRUE(shows(locked, "gui_open"));
            EXPECT_FALSE(shows(locked, "gui_lock"));
        }
        for (JCWindow* window : std::vector<JCWindow*>(windows().visible)) {
            window->hide(true);
        }
        settleTransitions();
    }
}

// A store that notes what it is asked; every product is valid once asked for.
class RecordingStore : public QEL::JC_IGP_WRAPPER_I {
public:
    explicit RecordingStore(std::vector<std::string>& calls) : calls_(calls) {}
    // Every product but the one named "not_offered" becomes valid, so that entry stands for an
    // item the store does not offer.
    void requestProducts() override {
        for (const auto& product : manager()->products()) {
            product->valid = product->name != "not_offered";
        }
    }
    void restore() override { calls_.push_back("restore"); }
    void purchase(const std::string& productId) override { calls_.push_back("purchase " + productId); }
    void draw() override {}
    void update() override {}

private:
    // A reference into the test's vector, which must outlive this store; the test detaches the
    // store before that vector goes.
    std::vector<std::string>& calls_;
};

TEST_F(PackWindow, BuyingThroughTheStore) {
    std::vector<std::string> calls;
    QEL::JC_IGP_MANAGER& store = QEL::JC_IGP_MANAGER::instance();
    // The store singleton takes the recorder; only the pack02_unlock and not_offered products are
    // defined.
    store.setWrapper(std::make_unique<RecordingStore>(calls));
    pugi::xml_document products;
    ASSERT_TRUE(products.load_string(R"(<inapp><item name="pack02_unlock" product_id="shop.pack02" type="1"/>
                                               <item name="not_offered" product_id="shop.none" type="1"/></inapp>)"));
    ASSERT_TRUE(store.init(products.first_child(), "key", nullptr));
    // In a free edition a locked pack asks the buy question rather than counting coins.
    context_->edition().setString("free", "1");
    addPlayer();
    struct Case {
        const char* product;
        std::int32_t answer;
        const char* call;
    };
    // Yes asks for the product id, not its name, and no asks for a restore. Cancel, an unoffered
    // product and a name not in the list make no store call at all.
    for (const Case& c : {Case{"pack02_unlock", 1, "purchase shop.pack02"}, Case{"pack02_unlock", -1, "restore"},
                          Case{"pack02_unlock", 0, ""}, Case{"not_offered", 1, ""}, Case{"unknown", 1, ""}}) {
        SCOPED_TRACE(std::string(c.product) + " answer " + std::to_string(c.answer));
        calls.clear();
        pack(1).properties.setString("inapp", c.product);
        setPacks("1L");
        windows().show("Packs", true);
        settleTransitions();
        packs_->onItemClicked(&pack(1));
        settleTransitions();
        answerBuy(c.answer);
        EXPECT_EQ(calls, *c.call == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.call});
        for (JCWindow* window : std::vector<JCWindow*>(windows().visible)) {
            window->hide(true);
        }
        settleTransitions();
    }
    // The singleton outlives the test, so it is cleared here so it no longer holds a store writing
    // into the local vector.
    store.setWrapper(nullptr);
}

TEST_F(PackWindow, ThePacksOutliveTheWindow) {
    const std::size_t count = normal().size();
    windows().clear();
    // Under ASan a pack deleted with the window would be a use after free here.
    ASSERT_EQ(normal().size(), count);
    // Each pack is written and read after the window is gone.
    for (JCPack& each : normal()) {
        each.properties.setBool("is_open", true);
        EXPECT_GT(each.levelCount(), 0u);
    }
}

TEST_F(PackWindow, TheWindowListMakesThePackAndProfileWindows) {
    windows().clear();
    context_->registerDataFolders();
    // The whole window set comes from one list file after the data folders are registered, so the
    // windows are created by the list's own types.
    windows().loadList("data/share/main/other windows.xml");
    auto* list = dynamic_cast<gcWindow_Pack*>(windows().find("Packs"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->pages.items.size(), normal().size());
    EXPECT_NE(dynamic_cast<gcWindow_Players*>(windows().find("Players")), nullptr);
    EXPECT_NE(dynamic_cast<gcWindow_ConfirmEx*>(windows().find("Players_Confirm_Del")), nullptr);
    EXPECT_NE(windows().find("Pack_Title"), nullptr);
    for (const char* name : {"confirm_pack_is_close", "confirm_pack_is_close_order", "confirm_pack_buy",
                             "confirm_pack_buy_dont_have_money"}) {
        auto* confirm = dynamic_cast<JCWindow_Confirm*>(windows().find(name));
        ASSERT_NE(confirm, nullptr) << name;
        // Each of the four confirmations needs its message label, since message() and the text
        // checks above read it.
        EXPECT_NE(confirm->message, nullptr) << name;
    }
}

TEST_F(PackWindow, EveryShippedPackHasItsPicture) {
    for (const std::int32_t group : {JCPackList::kNormalGroup, JCPackList::kTutorialGroup}) {
        for (const JCPack& each : hub().packs.group(group)) {
            // Both the normal and the tutorial packs are checked, each by its folder name.
            EXPECT_TRUE(std::filesystem::exists("data/share/image/packs/" + each.folder + ".png")) << each.folder;
        }
    }
}

TEST_F(PackWindow, TheShippedPacksWithALockedOne) {
    addPlayer();
    // The first pack gets 5 x 3 + 2 x 2 = 19 stars over seven levels, the second 3 + 1 over two.
    for (std::size_t level = 0; level < 7; ++level) {
        pack(0).levelAt(level)->properties.setInt("stars", level < 5 ? 3 : 2);
    }
    pack(1).levelAt(0)->properties.setInt("stars", 3);
    pack(1).levelAt(1)->properties.setInt("stars", 1);
    // With "11L00" the second card is the last open one before the first pack that is not open, so
    // it carries the active mark.
    setPacks("11L00");
    JCWindow* title = nullptr;
    // The shipped title instead of the fixture's stand-in.
    for (JCWindow*& window : windows().loaded) {
        if (window->name == "Pack_Title") {
            delete window;
            window = nullptr;
        }
    }
    std::erase(windows().loaded, nullptr);
    title = windows().loadWindow("data/share/main/windows pack_title.xml");
    ASSERT_NE(title, nullptr);
    // The shipped title and the list are activated before showing, then settled so both are fully
    // open when the frame is drawn.
    title->activate();
    packs_->activate();
    windows().show("Packs", true);
    settleTransitions();
    ASSERT_TRUE(visible("Pack_Title"));
    ASSERT_NO_FATAL_FAILURE(renderTo("packs"));
    // The active mark: vermilion on the second card's outline.
    bool vermilion = false;
    // Scans one column at x 512 from y 120 to 199 and stops at the first pixel with red above 150,
    // green below 110 and blue below 100.
    for (int y = 120; y < 200 && !vermilion; ++y) {
        const test::Rgb c = screen_.at(512, y);
        vermilion = c.r > 150 && c.g < 110 && c.b < 100;
    }
    EXPECT_TRUE(vermilion);
}

}  // namespace
