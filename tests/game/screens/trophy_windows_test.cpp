// The trophy cards, the announcement of a won trophy and the money bar, over the shipped trophies
// and fonts.

#include "game/app/game_fixture.h"

#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "game/app/trophies.h"
#include "game/screens/window_factory.h"
#include "game/screens/bar_money.h"
#include "game/screens/trophy_windows.h"

#include <memory>
#include <string>

namespace {

using game_fixture::GameTest;

// These font attributes are spliced into each WLABEL description.
constexpr const char* kFont = R"(FONT="data/share/font text_18.xml" FONT_TEXTURE="data/share/font text_18.png")";

class TrophyWindows : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // ready_ is set only by a base SetUp that completed, so the trophy steps are skipped
        // otherwise.
        if (!ready_) {
            return;
        }
        // The group is loaded before trophies.xml is read from it, and the load must report 1, as
        // each group load does in these fixtures.
        ASSERT_EQ(repository_.load("data/share/main/other"), 1);
        ASSERT_TRUE(hub().trophies.load("data/share/main/other trophies.xml"));
    }

    // A window of the game's creator from its description, put into the manager like a loaded one.
    template <typename Window>
    Window* load(const std::string& xml) {
        // The window is made by the game's creator from a string rather than a shipped file.
        // Setting its manager and adding it to loaded lets show-by-name find it. A description
        // that does not parse, or one that makes another type, records a failure and returns
        // nullptr.
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
        auto* window = dynamic_cast<Window*>(createWindowFromXml(document));
        EXPECT_NE(window, nullptr) << xml;
        if (window != nullptr) {
            window->manager = &windows();
            windows().loaded.push_back(window);
        }
        return window;
    }

    // The card is built from the XML of one page item: a fixed size, the GUI given, and the trophy
    // name as a property parameter.
    std::unique_ptr<gcPagesItem_Trophy> card(const std::string& trophy, const std::string& gui) {
        pugi::xml_document document;
        const std::string xml = "<trophy size=\"440 140\"><GUI>" + gui +
                                "</GUI><property><param key=\"trophy\" value=\"" + trophy + "\"/></property></trophy>";
        EXPECT_TRUE(document.load_string(xml.c_str()));
        return std::make_unique<gcPagesItem_Trophy>(document.first_child(), 0, &hub().strings);
    }

    // There are two pictures with IDs 0 and 1 and three empty labels with IDs 2 to 4. The first
    // test shows that the labels receive the trophy's name, its description and its bonus.
    static std::string cardGui() {
        return std::string(R"(<IMAGE ID="0" TEXTURE="data/share/image/trophies closed.png"/>)"
                           R"(<IMAGE ID="1" TEXTURE="data/share/image/trophies closed.png"/>)") +
               "<WLABEL ID=\"2\" " + kFont + " TEXT=\"\"/><WLABEL ID=\"3\" " + kFont +
               " TEXT=\"\"/><WLABEL ID=\"4\" " + kFont + " TEXT=\"\"/>";
    }

    // The id must be present in the card's tree, because the widget found is dereferenced
    // directly.
    static bool shows(gcPagesItem_Trophy& item, std::int32_t id) {
        return item.gui->rootWidget->findById(id)->visible;
    }
    static QEL::JC_GUI_WLABEL* label(JCWindow& window, std::int32_t id) {
        return window.gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(id);
    }
    QEL::G_TROPHY* trophy(const std::string& name) { return hub().trophies.find(name); }

    // The window is shown at once, then settled until its transitions end.
    void showAndSettle(JCWindow& window) {
        windows().show(window.name, true);
        settle();
    }
    void hideAndSettle(JCWindow& window) {
        window.hide(true);
        settle();
    }
};

TEST_F(TrophyWindows, ACardShowsItsTrophyAndFollowsOnlyItsOwnAchievement) {
    // The trophy images group is loaded so the cards' textures can be found.
    ASSERT_EQ(repository_.load("data/share/image/trophies"), 1);
    std::unique_ptr<gcPagesItem_Trophy> item = card("m_tr_time", cardGui());
    item->open();
    auto text = [&](std::int32_t id) { return item->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(id)->text; };
    EXPECT_EQ(text(2), hub().strings.getWide("m_tr_time"));
    EXPECT_EQ(text(3), hub().strings.getWide("m_tr_time_desc"));
    // The bonus is shown as a plain decimal number.
    EXPECT_EQ(text(4), std::to_wstring(trophy("m_tr_time")->bonus));
    EXPECT_FALSE(shows(*item, gcPagesItem_Trophy::kAchievedPicture));
    EXPECT_TRUE(shows(*item, gcPagesItem_Trophy::kNotAchievedPicture));

    // Another trophy's achievement leaves the card alone; its own switches it at once.
    trophy("tr_gold_coin")->achieved = true;
    // The achievement is posted on the shared event hub. The card's listener checks which trophy
    // it is, so this one leaves the card unchanged.
    QEL::G_TROPHY_MANAGER::notifyAchieved(&hub().events, trophy("tr_gold_coin"));
    EXPECT_FALSE(shows(*item, gcPagesItem_Trophy::kAchievedPicture));
    trophy("m_tr_time")->achieved = true;
    QEL::G_TROPHY_MANAGER::notifyAchieved(&hub().events, trophy("m_tr_time"));
    EXPECT_TRUE(shows(*item, gcPagesItem_Trophy::kAchievedPicture));
    EXPECT_FALSE(shows(*item, gcPagesItem_Trophy::kNotAchievedPicture));

    // A refresh shows the flag as it is now (a profile change cleared it).
    trophy("m_tr_time")->achieved = false;
    item->refresh();
    EXPECT_FALSE(shows(*item, gcPagesItem_Trophy::kAchievedPicture));
    item->close();
}

TEST_F(TrophyWindows, ACardWithoutItsWidgetsOrItsTrophyKeepsWhatItHas) {
    // A card with no widgets must survive being opened and refreshed.
    std::unique_ptr<gcPagesItem_Trophy> bare = card("m_tr_time", "");
    bare->open();
    bare->refresh();
    std::unique_ptr<gcPagesItem_Trophy> unknown = card("no_such_trophy", cardGui());
    unknown->open();
    EXPECT_TRUE(unknown->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(2)->text.empty());
    // The event reaches a card whose trophy is unknown; the check is only that this and the close
    // go through.
    QEL::G_TROPHY_MANAGER::notifyAchieved(&hub().events, trophy("m_tr_time"));
    unknown->close();
}

// Two trophies won together: the last one shows first, the other on the next show, each bonus
// written into the label's first text.
TEST_F(TrophyWindows, TheAnnouncementShowsTheLastTrophyFirstAndKeepsItsBonusFormat) {
    // Label 3 carries the format "+%d coins", and each shown trophy's bonus is written into it.
    auto* popup = load<gcWindow_TrophyGet>(std::string(R"(<w _type="GG_WINDOW_TROPHY_GET" _name="Trophy_Get")") +
                                           R"( _typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL"><GUI>)" +
                                           R"(<IMAGE ID="2" TEXTURE="data/share/image/trophies closed.png"/>)" +
                                           "<WLABEL ID=\"3\" " + kFont + " TEXT=\"+%d coins\"/></GUI></w>");
    ASSERT_NE(popup, nullptr);
    // m_tr_time is added first and tr_gold_coin last. The last one added shows first, leaving one
    // pending.
    popup->addPending(trophy("m_tr_time"));
    popup->addPending(trophy("tr_gold_coin"));
    showAndSettle(*popup);
    EXPECT_EQ(popup->shownTrophy(), trophy("tr_gold_coin"));
    EXPECT_EQ(popup->titleText(), hub().strings.getWide("tr_gold_coin"));
    EXPECT_EQ(popup->descriptionText(), hub().strings.getWide("tr_gold_coin_desc"));
    EXPECT_EQ(label(*popup, 3)->text, L"+" + std::to_wstring(trophy("tr_gold_coin")->bonus) + L" coins");
    ASSERT_EQ(popup->pending().size(), 1u);

    // Hiding and showing again takes the next pending trophy, which empties the queue.
    hideAndSettle(*popup);
    showAndSettle(*popup);
    EXPECT_EQ(popup->shownTrophy(), trophy("m_tr_time"));
    EXPECT_EQ(label(*popup, 3)->text, L"+" + std::to_wstring(trophy("m_tr_time")->bonus) + L" coins");
    EXPECT_TRUE(popup->pending().empty());
    // Its close button hides it.
    popup->onButtonClicked(gcWindow_TrophyGet::kClose);
    settle();
    EXPECT_FALSE(visible("Trophy_Get"));
}

TEST_F(TrophyWindows, TheAnnouncementMissesNoWidget) {
    auto* popup = load<gcWindow_TrophyGet>(R"(<w _type="GG_WINDOW_TROPHY_GET" _name="Trophy_Get" _typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL"/>)");
    ASSERT_NE(popup, nullptr);
    // With nothing pending, the show leaves shownTrophy null and must not touch the widgets, which
    // do not exist.
    showAndSettle(*popup);  // nothing pending
    EXPECT_EQ(popup->shownTrophy(), nullptr);
    hideAndSettle(*popup);
    popup->addPending(trophy("m_tr_time"));
    showAndSettle(*popup);
    EXPECT_EQ(popup->shownTrophy(), trophy("m_tr_time"));
}

// The announcement pauses a running level and resumes it when it goes, unless the level was
// paused already (by the pause menu or the shop) when it came.
TEST_F(TrophyWindows, TheAnnouncementResumesOnlyTheLevelItPaused) {
    auto* popup = load<gcWindow_TrophyGet>(R"(<w _type="GG_WINDOW_TROPHY_GET" _name="Trophy_Get" _typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL"/>)");
    ASSERT_NE(popup, nullptr);
    // Outside a level nothing is paused or resumed.
    popup->addPending(trophy("m_tr_time"));
    showAndSettle(*popup);
    hideAndSettle(*popup);
    // No level is running, so the popup leaves the gameplay unpaused.
    EXPECT_FALSE(game_->gameplay().isPaused());

    startLevel();
    gcGameplay& level = game_->gameplay();
    popup->addPending(trophy("m_tr_time"));
    showAndSettle(*popup);
    EXPECT_TRUE(level.isPaused());
    hideAndSettle(*popup);
    EXPECT_FALSE(level.isPaused());

    // The level is paused before the popup comes, so closing the popup must leave it paused.
    level.pause();
    popup->addPending(trophy("m_tr_time"));
    showAndSettle(*popup);
    hideAndSettle(*popup);
    EXPECT_TRUE(level.isPaused());
}

TEST_F(TrophyWindows, TheMoneyBarFollowsTheMoneyAndShowsTheStarsOfTheNormalPacks) {
    auto* bar = load<gcWindow_BarMoney>(std::string(R"(<w _type="GG_WINDOW_SUNIME" _name="Sumie" _typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL"><GUI>)") +
                                        "<WLABEL ID=\"1\" " + kFont + " TEXT=\"\"/><WLABEL ID=\"2\" " + kFont +
                                        " TEXT=\"\"/></GUI></w>");
    ASSERT_NE(bar, nullptr);
    gcPlayer* player = addPlayer();
    // The money is set before the show, so the show itself reads 42 into the label.
    player->statistic().find("money")->setInt(42);
    showAndSettle(*bar);
    EXPECT_EQ(label(*bar, gcWindow_BarMoney::kMoney)->text, L"42");
    EXPECT_EQ(label(*bar, gcWindow_BarMoney::kStars)->text, std::to_wstring(hub().packs.totalStars()));

    // The game posts every change of a statistic of the current profile; only the money counts.
    auto post = [&](const char* key, std::int32_t value) {
        JCProperty property;
        property.setInt(value);
        hub().events.post<void(std::string, const JCProperty*)>(gcWindow_BarMoney::kEventStatisticChanged,
                                                                std::string(key), static_cast<const JCProperty*>(&property));
    };
    post("money", 50);
    EXPECT_EQ(label(*bar, gcWindow_BarMoney::kMoney)->text, L"50");
    // A change of another statistic leaves the money label as it was.
    post("hint_use", 7);
    EXPECT_EQ(label(*bar, gcWindow_BarMoney::kMoney)->text, L"50");

    // A bar with one label only shows that one.
    auto* stars = load<gcWindow_BarMoney>(std::string(R"(<w _type="GG_WINDOW_SUNIME" _name="Stars" _typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL"><GUI>)") +
                                          "<WLABEL ID=\"1\" " + kFont + " TEXT=\"\"/></GUI></w>");
    ASSERT_NE(stars, nullptr);
    showAndSettle(*stars);
    // A money change reaches a bar with no money label, and the star count stays as it was.
    post("money", 51);
    EXPECT_EQ(label(*stars, gcWindow_BarMoney::kStars)->text, std::to_wstring(hub().packs.totalStars()));
}

}  // namespace
