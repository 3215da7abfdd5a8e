/*
 * Shows the ordinary packs on a paged grid as cards whose widgets follow each pack's open and lock
 * flags, and turns a card click into opening, explaining or buying the pack. attachPacks fills the
 * grid from the pack list and refreshCards sets every card's widgets and labels. onItemClicked
 * stores the clicked pack's name in selectedPack, then opens its level list or shows a confirm
 * window whose answer comes back through buyWithMoney or buyInStore. Both look the pack up again
 * by that name through findSelected, so selectedPack must be set before the answer arrives.
 */
#include "game/screens/pack_window.h"

#include <pugixml.hpp>

#include <cstdio>
#include <string>

#include "engine/core/text.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/page_number.h"
#include "engine/ui/window_manager.h"
#include "game/app/ad_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/app/levels.h"
#include "game/app/purchases.h"
#include "game/screens/screens_context.h"

namespace {

// Makes the window creatable by its type name "TWindow_Pack".
const JS_WINDOW_TYPE_REGISTRAR<gcWindow_Pack> kRegistrar("TWindow_Pack");

// May be null; every caller here checks it.
gcAppServices* hub() { return screenContext().services(); }

// A missing property reads as 0, so a card without "is_open" counts as closed.
std::int32_t intOf(const JCPropertyMap& map, const char* key) {
    const JCProperty* property = map.find(key);
    return property != nullptr ? property->intValue() : 0;
}

std::string textOf(const JCPropertyMap& map, const char* key) {
    const JCProperty* property = map.find(key);
    return property != nullptr ? property->text() : std::string();
}

// A widget id of the card's properties; -1 when the card does not name one.
std::int32_t widgetIdOf(const JCPagesItem& card, const char* key) {
    const JCProperty* property = card.properties.find(key);
    // A property whose text is empty counts as absent too.
    return property != nullptr && !property->text().empty() ? property->intValue() : -1;
}

QEL::JC_GUI_WLABEL* labelOf(JCPagesItem& card, const char* key) {
    const std::int32_t id = widgetIdOf(card, key);
    return id >= 0 && card.gui != nullptr ? card.gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(id) : nullptr;
}

void showWidget(JCPagesItem& card, const char* key, bool visible) {
    const std::int32_t id = widgetIdOf(card, key);
    if (id >= 0) {
        // A card that names no widget for the key is left as it is.
        card.setGuiVisible(id, visible);
    }
}

// Edition properties used as flags; a missing one means off.
bool editionFlag(const char* key) { return intOf(screenContext().edition(), key) != 0; }

// The longest text of a closed card's progress line, its terminator included.
constexpr std::size_t kProgressCapacity = 64;

// The pack list's own group, so the cards are its packs themselves.
JCPackList::Packs* normalPacks() {
    gcAppServices* services = hub();
    return services != nullptr ? &services->packs.group(JCPackList::kNormalGroup) : nullptr;
}

}  // namespace

gcWindow_Pack::gcWindow_Pack() {
    // Routes the grid's item callbacks to this window.
    objects.add(&pages);
    pages.ownerDelegate = this;
}

gcWindow_Pack::~gcWindow_Pack() {
    detachPacks();
    // Embedded: the object list must not delete it.
    objects.remove(&pages);
}

void gcWindow_Pack::detachPacks() {
    // Removes from the back until empty, so no iterator is held while items changes; the packs
    // stay in the pack list.
    while (!pages.items.empty()) {
        pages.removeItem(pages.items.back());
    }
}

void gcWindow_Pack::onLoadAttributes(const pugi::xml_node& element) {
    if (const pugi::xml_node description = element.child("pages")) {
        // Without a pages child the grid keeps its defaults and no indicator is looked up; the
        // packs are still attached.
        hasPages_ = true;
        pages.loadFile(description.attribute("file").value());
        pages.transform.parent = &placement.transform;
        // Pages turn by dragging only where fingers do it.
        pages.slideEffect.enabled = screenContext().isMobilePlatform() && pages.indicatorTurning;
        if (const pugi::xml_attribute id = description.attribute("gui")) {
            // Only a present gui attribute sets the id; otherwise pageNumberId_ keeps its initial
            // value.
            pageNumberId_ = QEL::readInt(id.value());
        }
    }
    attachPacks();
}

void gcWindow_Pack::attachPacks() {
    // Detaching first makes a repeated attach replace the cards instead of listing them twice.
    detachPacks();
    if (JCPackList::Packs* packs = normalPacks()) {
        for (JCPack& pack : *packs) {
            pages.addItem(&pack);
        }
    }
    // The page count and draw list follow the new cards at once.
    pages.updatePageCount();
    pages.rebuildDrawList();
}

void gcWindow_Pack::onGuiLoaded(const pugi::xml_node&) {
    if (!hasPages_ || pageNumberId_ < 0) {
        return;
    }
    if (auto* indicator = gui->rootWidget->findWidget<QEL::JCGUI_PageNumber>(pageNumberId_)) {
        pages.setPageNumber(indicator);
    }
}

void gcWindow_Pack::onBeforeShow() {
    if (gcAppServices* services = hub()) {
        // The title comes up with the list; onHideStarted hides it again.
        services->windows.show("Pack_Title", false);
    }
    refreshCards();
}

void gcWindow_Pack::onShown() {
    // While the window is up every card is drawn, not only the current page's.
    pages.pageOnly = false;
    pages.rebuildDrawList();
}

void gcWindow_Pack::onHideStarted() {
    pages.pageOnly = true;
    pages.rebuildDrawList();
    if (gcAppServices* services = hub()) {
        if (JCWindow* title = services->windows.findVisible("Pack_Title")) {
            title->hide(false);
        }
    }
}

// buyWithMoney calls onRefresh on the window named "Packs" after a purchase, so the cards follow
// the changed flags.
void gcWindow_Pack::onRefresh() { refreshCards(); }

void gcWindow_Pack::refreshCards() {
    // The edition flags and the player's stars and coins are read once for all cards.
    const bool byStars = editionFlag("pack_logic_stars");
    const bool paid = !editionFlag("free");
    gcAppServices* services = hub();
    const std::int32_t playerStars = services != nullptr ? services->packs.totalStars() : 0;
    const std::int32_t playerCoins = playerMoney();
    bool marking = true;
    JCPagesItem* previous = nullptr;
    for (JCPagesItem* card : pages.items) {
        const bool open = intOf(card->properties, "is_open") != 0;
        const bool locked = intOf(card->properties, "is_lock") != 0;
        // The mark goes on the last open pack before the first closed one: a closed first pack
        // ends the marking, so no closed pack is ever marked.
        if (!open && marking) {
            // With open, open, closed, open the second card is marked; a later closed card changes
            // nothing. When every pack is open, no card is marked.
            marking = false;
            if (previous != nullptr) {
                showWidget(*previous, "gui_active", true);
            }
        }
        showWidget(*card, "gui_open", open);
        showWidget(*card, "gui_close", !open);
        showWidget(*card, "gui_active", false);
        showWidget(*card, "gui_score", open);
        // Closed: the stars it needs, or (where packs open one after another) that the pack
        // before must be finished; a locked pack shows its seal and, bought with money, its price.
        const bool closedByOrder = !open && !locked && !byStars && widgetIdOf(*card, "gui_required_order") >= 0;
        const bool closedByStars = !open && !locked && !closedByOrder;
        showWidget(*card, "gui_required", closedByStars);
        showWidget(*card, "gui_progress", closedByStars);
        showWidget(*card, "gui_required_order", closedByOrder);
        showWidget(*card, "gui_lock", locked);
        // The price and the player's coins show only on locked packs in the paid edition.
        showWidget(*card, "gui_price", locked && paid);
        showWidget(*card, "gui_coins", locked && paid);
        if (open) {
            if (QEL::JC_GUI_WLABEL* score = labelOf(*card, "gui_score")) {
                auto* pack = dynamic_cast<JCPack*>(card);
                const std::int32_t stars = pack != nullptr ? pack->totalStars() : 0;
                // Each level is worth at most three stars: a pack of 10 levels with 17 stars reads
                // "17/30".
                const auto most = pack != nullptr ? static_cast<std::int32_t>(pack->levelCount()) * 3 : 0;
                score->setPlainText(std::to_wstring(stars) + L"/" + std::to_wstring(most));
            }
        } else if (QEL::JC_GUI_WLABEL* required = labelOf(*card, "gui_required")) {
            // The text is set on every closed card; whether it shows depends on closedByStars
            // above.
            required->setPlainText(QEL::utf8ToWide(textOf(card->properties, "condition_to_pass")));
        }
        // Beside the stars a closed pack needs: the stars the player has toward them.
        if (QEL::JC_GUI_WLABEL* progress = closedByStars ? labelOf(*card, "gui_progress") : nullptr) {
            progress->showFormatted(kProgressCapacity, playerStars);
        }
        // Set on every card with a price label; only locked cards in the paid edition show it.
        if (QEL::JC_GUI_WLABEL* price = labelOf(*card, "gui_price")) {
            price->setPlainText(QEL::utf8ToWide(textOf(card->properties, "price")));
        }
        // Beside the price of a pack sold for coins: the coins the player has toward it.
        if (QEL::JC_GUI_WLABEL* coins = locked && paid ? labelOf(*card, "gui_coins") : nullptr) {
            coins->showFormatted(kProgressCapacity, playerCoins);
        }
        // Remembered for the mark, which goes on the card before the first closed one.
        previous = card;
    }
}

JCPack* gcWindow_Pack::findSelected() const {
    gcAppServices* services = hub();
    if (services == nullptr) {
        return nullptr;
    }
    // The ordinary group wins; a tutorial pack of the same name is the fallback.
    JCPack* pack = services->packs.findPack(selectedPack, JCPackList::kNormalGroup);
    return pack != nullptr ? pack : services->packs.findPack(selectedPack, JCPackList::kTutorialGroup);
}

void gcWindow_Pack::onItemClicked(JCPagesItem* item) {
    gcAppServices* services = hub();
    if (item == nullptr || services == nullptr) {
        return;
    }
    // Kept for the confirm answers, which find the pack again by this name.
    selectedPack = textOf(item->properties, "name");
    JCPack* pack = findSelected();
    if (pack == nullptr) {
        return;
    }
    JCWindowManager& windows = services->windows;
    const bool open = intOf(pack->properties, "is_open") != 0;
    const bool locked = intOf(pack->properties, "is_lock") != 0;
    const bool free = editionFlag("free");

    if (open && !locked) {
        if (JCWindow* self = windows.findVisible(name)) {
            self->hide(false);
        }
        // The pack becomes current with the level last chosen in it, else its first level.
        const JCLevel* level = pack->currentLevel != nullptr ? pack->currentLevel : pack->firstLevel();
        // The level's name is used only when it lies in the pack's folder; otherwise just
        // "<folder>." is selected.
        const std::string levelId = textOf(level->properties, "name");
        services->packs.selectLevel(levelId.rfind(pack->folder + ".", 0) == 0 ? levelId : pack->folder + ".");
        if (gcGame* game = services->game) {
            game->openLevels(false);
            if (free) {
                // An ad between the pack and level lists, only in the free edition.
                game->showAd("from_packs_to_levels");
            }
        }
        return;
    }
    if (!locked) {
        // Closed: why it is closed; where packs open by stars, with the stars it needs.
        if (editionFlag("pack_logic_stars")) {
            if (auto* confirm = dynamic_cast<JCWindow_Confirm*>(windows.show("confirm_pack_is_close", false))) {
                confirm->formatText(QEL::utf8ToWide(textOf(pack->properties, "condition_to_pass")));
            }
        } else if (windows.find("confirm_pack_is_close_order") != nullptr) {
            windows.show("confirm_pack_is_close_order", false);
        } else {
            windows.show("confirm_pack_is_close", false);
        }
        return;
    }
    // Sold for coins the player does not have: the question would only lead to "not enough", so
    // the shortfall is told at once.
    if (!free && services->players.current() != nullptr) {
        // Without a current player this check is skipped and the question still comes;
        // buyWithMoney checks again.
        const std::int32_t price = intOf(pack->properties, "price");
        const std::int32_t money = playerMoney();
        if (money < price) {
            tellMoneyShort(price, money);
            return;
        }
    }
    auto* confirm = dynamic_cast<JCWindow_Confirm*>(windows.show("confirm_pack_buy", false));
    if (confirm == nullptr) {
        return;
    }
    // Any earlier bool answer handler is cleared; only the int answer is routed here.
    confirm->boolResult = {};
    if (free) {
        // Free edition: the pack is bought in the store; paid edition: with coins, and the price
        // goes into the text.
        confirm->intResult = Closure<void(std::int32_t)>::member<&gcWindow_Pack::buyInStore>(this);
        if (editionFlag("pack_logic_stars")) {
            confirm->formatText(QEL::utf8ToWide(textOf(pack->properties, "condition_to_pass")));
        }
    } else {
        confirm->intResult = Closure<void(std::int32_t)>::member<&gcWindow_Pack::buyWithMoney>(this);
        confirm->formatText(QEL::utf8ToWide(textOf(pack->properties, "price")));
    }
}

std::int32_t gcWindow_Pack::playerMoney() const {
    gcAppServices* services = hub();
    auto* player = services != nullptr ? dynamic_cast<gcPlayer*>(services->players.current()) : nullptr;
    return player != nullptr ? intOf(player->statistic(), "money") : 0;
}

void gcWindow_Pack::tellMoneyShort(std::int32_t price, std::int32_t money) {
    gcAppServices* services = hub();
    if (services == nullptr) {
        return;
    }
    auto* notice = dynamic_cast<JCWindow_Confirm*>(services->windows.show("confirm_pack_buy_dont_have_money", false));
    if (notice != nullptr) {
        // The price, the money and the shortfall: a price of 50 with 30 coins gives "50", "30" and
        // "20".
        notice->formatText(std::to_wstring(price), std::to_wstring(money), std::to_wstring(price - money));
    }
}

void gcWindow_Pack::buyWithMoney(std::int32_t answer) {
    gcAppServices* services = hub();
    if (services == nullptr) {
        return;
    }
    // Answer 0 asks the sponsor provider's wrapper for news instead of buying; answers other than
    // 0 and 1 do nothing.
    if (answer == 0) {
        if (JIAdWrapper* wrapper = JCAdManager::instance().findWrapper(AD_PROVIDER_SPONSORPAY)) {
            wrapper->update();
        }
        return;
    }
    if (answer != 1) {
        return;
    }
    JCPack* pack = findSelected();
    auto* player = dynamic_cast<gcPlayer*>(services->players.current());
    if (pack == nullptr || player == nullptr) {
        return;
    }
    const std::int32_t price = intOf(pack->properties, "price");
    // The balance is checked again at the answer, not only before the question.
    if (intOf(player->statistic(), "money") < price) {
        tellMoneyShort(price, intOf(player->statistic(), "money"));
        return;
    }
    // Paid for, unlocked, opened and its first level opened, then everything is saved.
    player->subtractStatistic("money", price);
    pack->properties.setBool("is_lock", false);
    pack->properties.setBool("is_open", true);
    pack->firstLevel()->properties.setBool("is_open", true);
    if (JCWindow* packs = services->windows.find("Packs")) {
        packs->onRefresh();
    }
    if (gcGame* game = services->game) {
        game->saveAll();
    }
}

void gcWindow_Pack::buyInStore(std::int32_t answer) {
    QEL::JC_IGP_MANAGER& store = QEL::JC_IGP_MANAGER::instance();
    // -1 asks the store wrapper to restore earlier purchases, 1 buys, and any other answer does
    // nothing.
    if (answer == -1) {
        if (QEL::JC_IGP_WRAPPER_I* wrapper = store.wrapper()) {
            wrapper->restore();
        }
        return;
    }
    if (answer != 1) {
        return;
    }
    JCPack* pack = findSelected();
    if (pack == nullptr) {
        return;
    }
    const std::string product = textOf(pack->properties, "inapp");
    const QEL::JS_IGP_PRODUCT* found = store.findProductByName(product);
    gcAppServices* services = hub();
    // Only a product the store knows and marks valid is bought; this method changes no pack flags
    // itself.
    if (found != nullptr && found->valid && services != nullptr && services->game != nullptr) {
        services->game->purchase(product);
    }
}
