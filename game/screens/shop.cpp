/*
 * The shop window and its cards. The window builds a JCPages grid from the layout file named by
 * "gPages" and, as its delegate, makes each card a gcPagesItem_Shop that looks up the store item
 * of its "type" through the game. A card takes its annotation, price, image and buy mode from that
 * item: sold for in-game money, through a store product (showing "loading" until the product is
 * valid), or nothing when the type has no item. The window listens to the game's events so a
 * change of the "money" statistic re-enables cards; showing it pauses gameplay and refreshes,
 * hiding it resumes unless "GP_Menu" is up. A click on a card goes to buy(), which either starts a
 * store purchase or pays with money.
 */
#include "game/screens/shop.h"

#include "engine/core/text.h"
#include "engine/resources/string_table.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/widget_factory.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/screens/screens_context.h"
#include "game/app/purchases.h"
#include "game/app/store_catalogue.h"

#include <pugixml.hpp>

namespace {

// Null when there is no game or the current profile is not a gcPlayer.
gcPlayer* currentPlayer(gcGame* game) {
    return game != nullptr ? dynamic_cast<gcPlayer*>(game->services().players.current()) : nullptr;
}

// The application's game, when there is one.
gcGame* applicationGame() { return screenGame(); }

}  // namespace

// ------------------------------------------------------------------------------------ card

gcPagesItem_Shop::gcPagesItem_Shop(const pugi::xml_node& element, std::int32_t index, const JCStringTable* strings,
                                   gcWindow_Shop& shop)
    : JCPagesItem(element, index, strings), shop_(shop) {
    // The type is both the store item's key and the string key of the card's title.
    type = element.attribute("type").value();
    gameplayOnly = QEL::readFlag(element.attribute("gameplayonly").value());
    // The layout's own annotation and image are kept as fallbacks for a type with no store item.
    if (gui != nullptr) {
        if (auto* label = gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(kAnnotation)) {
            defaultAnnotation = label->text;
        }
        if (auto* picture = gui->rootWidget->findWidget<QEL::JC_GUI_IMAGE>(kPicture)) {
            defaultImage = picture->animation->textureName();
        }
    }
    refreshData();
}

gcPagesItem_Shop::~gcPagesItem_Shop() = default;

void gcPagesItem_Shop::open() {
    // Opening twice does nothing; texts are set before the resources load.
    if (gui == nullptr || isOpen) {
        return;
    }
    applyTexts();
    gui->loadResources();
    isOpen = true;
}

void gcPagesItem_Shop::close() {
    // Resources are released only once, and only when they were loaded.
    if (!isOpen) {
        return;
    }
    gui->releaseResources();
    isOpen = false;
}

void gcPagesItem_Shop::refresh() {
    refreshData();
    if (isOpen) {
        // A full close and open reapplies the texts and reloads the resources with the new image.
        close();
        open();
    }
}

std::int32_t gcPagesItem_Shop::onMouseUp(std::intptr_t) {
    if (gui == nullptr) {
        return 0;
    }
    gui->lastEvent = gui->rootWidget->onMouseUpTree();
    // Only a click stops the event; other mouse-up results pass on.
    return gui->lastEvent != nullptr && gui->lastEvent->code == QEL::GUI_EVENT_CLICK ? QEL::RESULT_STOP : 0;
}

void gcPagesItem_Shop::refreshData() {
    gcGame* game = shop_.game();
    const JCStringTable* strings = shop_.strings();
    const JCStoreItem* entry = game != nullptr ? game->findStoreItem(type) : nullptr;
    // Buy is the default; a missing item switches to nothing below and an unready store product to
    // loading.
    mode = MODE_BUY;
    if (entry != nullptr) {
        const JCProperty* text = entry->find("annotation");
        // The annotation is a string key when a table exists, else the raw text.
        annotation = text != nullptr ? QEL::utf8ToWide(strings != nullptr ? strings->find(text->text()) : text->text())
                                     : std::wstring();
        price = entry->price();
        priceText = std::to_string(price);
        const JCProperty* picture = entry->find("image");
        image = picture != nullptr ? picture->text() : std::string();
        const JCProperty* inapp = entry->find("inapp");
        // For example, in store mode an item with a nonempty "inapp" is sold through the store;
        // outside store mode, or without "inapp", it costs in-game money.
        forMoney = !shop_.storeMode() || inapp == nullptr || inapp->text().empty();
        if (!forMoney) {
            const QEL::JS_IGP_PRODUCT* product = QEL::JC_IGP_MANAGER::instance().findProductByName(inapp->text());
            // An unknown or not yet valid product puts the card in loading mode, which keeps its
            // buy button disabled.
            if (product == nullptr || !product->valid) {
                priceText = strings != nullptr ? strings->find("loading") : std::string("loading");
                mode = MODE_LOADING;
            } else {
                priceText = product->priceText;
            }
        }
    } else {
        forMoney = !shop_.storeMode();
        annotation = defaultAnnotation;
        price = 0;
        priceText.clear();
        image = defaultImage;
        mode = MODE_NOTHING;
    }
    // A card without a store item is never available, so later money checks cannot enable it.
    available = entry != nullptr;
    applyTexts();
    // The buy button shows unless there is nothing to buy, in which case the nothing-to-buy widget
    // shows instead.
    setGuiVisible(kBuy, mode != MODE_NOTHING);
    setGuiVisible(kPicture, true);
    setGuiVisible(kNothingToBuy, mode == MODE_NOTHING);
    setBuyEnabled(mode == MODE_BUY);
}

void gcPagesItem_Shop::applyTexts() {
    if (gui == nullptr) {
        return;
    }
    QEL::JC_GUI_OBJECT* root = gui->rootWidget;
    const JCStringTable* strings = shop_.strings();
    // Texts from data are shown as they stand (never read as a format), with room for all of them.
    if (auto* title = root->findWidget<QEL::JC_GUI_WLABEL>(kTitle)) {
        title->setPlainText(QEL::utf8ToWide(strings != nullptr ? strings->find(type) : type));
    }
    // An empty annotation leaves the label's current text.
    if (auto* note = root->findWidget<QEL::JC_GUI_WLABEL>(kAnnotation); note != nullptr && !annotation.empty()) {
        note->setPlainText(annotation);
    }
    if (auto* cost = root->findWidget<QEL::JC_GUI_WLABEL>(kPrice)) {
        cost->setPlainText(QEL::utf8ToWide(priceText));
    }
    if (auto* picture = root->findWidget<QEL::JC_GUI_IMAGE>(kPicture); picture != nullptr && !image.empty()) {
        picture->setTextureName(image);
    }
}

void gcPagesItem_Shop::setBuyEnabled(bool allowed) {
    gcGame* game = shop_.game();
    gcPlayer* player = currentPlayer(game);
    // Without a profile the button keeps whatever state it had.
    if (gui == nullptr || player == nullptr) {
        return;
    }
    auto* button = gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(kBuy);
    if (button == nullptr) {
        return;
    }
    // A gameplay-only card can be bought only while gameplay is active.
    const bool levelOk = !gameplayOnly || game->gameplay().isActive();
    bool typeOk = true;
    // Hint refills need the gameplay to accept one; life refills need the health update to report
    // true.
    if (type == "refill_hint") {
        typeOk = game->gameplay().canRefillHints();
    } else if (type == "life_refill") {
        typeOk = player->health().update();
    }
    // A disabled button also takes no click: a card waiting for the store cannot start a purchase.
    button->setEnabled(allowed && available && levelOk && typeOk);
}

// ------------------------------------------------------------------------------------ shop

gcWindow_Shop::gcWindow_Shop() {
    // Handler for event 28, which passes a key and a property; only the "money" key acts.
    addHandler(28, Closure<void(std::string, const JCProperty*)>::member<&gcWindow_Shop::onStatisticChanged>(this));
    // Subscribes the window to the game's events at once.
    setGame(applicationGame());
}

// The listener part leaves every dispatcher by itself; the game may be gone by now.
gcWindow_Shop::~gcWindow_Shop() {
    if (pages_ != nullptr) {
        // Taken out of the object list before deletion so the list keeps no dangling pointer.
        objects.remove(pages_);
        delete pages_;
        pages_ = nullptr;
    }
}

void gcWindow_Shop::setGame(gcGame* game) {
    // Setting the same game again would register the listener twice.
    if (game_ == game) {
        return;
    }
    if (game_ != nullptr) {
        // The old game's dispatcher stops calling this window.
        game_->services().events.removeListener(this);
    }
    game_ = game;
    if (game_ == nullptr) {
        return;
    }
    game_->services().events.addListener(this);
    // Cards made before the game was known show their keys: they take the game's texts now.
    if (pages_ != nullptr) {
        for (JCPagesItem* item : pages_->items) {
            if (item->gui != nullptr) {
                QEL::localizeGuiLabels(item->gui->rootWidget, &game_->services().strings);
            }
        }
    }
}

void gcWindow_Shop::onUpdate() {
    // The cards fade with the window.
    const float alpha = gui->rootWidget->alpha;
    // The cards are re-faded only when the window's alpha changed since the last frame.
    if (pages_ == nullptr || alpha == cardAlpha_) {
        return;
    }
    cardAlpha_ = alpha;
    for (JCPagesItem* item : pages_->items) {
        if (item->gui != nullptr) {
            item->gui->rootWidget->setAlphaTree(alpha);
        }
    }
}

const JCStringTable* gcWindow_Shop::strings() const {
    if (game_ != nullptr) {
        return &game_->services().strings;
    }
    // Before a game is set, the manager's table serves the card texts.
    return manager != nullptr ? manager->strings : nullptr;
}

bool gcWindow_Shop::storeMode() const {
    return game_ != nullptr && game_->sellsThroughStore();
}

void gcWindow_Shop::onLoadAttributes(const pugi::xml_node& element) {
    JCWindow::onLoadAttributes(element);
    const pugi::xml_node cards = element.child("gPages");
    // Without "gPages" any existing grid stays as it is.
    if (!cards) {
        return;
    }
    if (pages_ != nullptr) {
        // A grid from an earlier load is replaced and deleted.
        objects.remove(pages_);
        delete pages_;
    }
    pages_ = new JCPages;
    pages_->ownerDelegate = this;
    pages_->loadFile(cards.attribute("file").value());
    objects.add(pages_);
}

JCPagesItem* gcWindow_Shop::createItem(const pugi::xml_node& element, std::int32_t index) {
    // Cards keep a reference to this window; the strings passed are whatever table is current at
    // creation.
    return new gcPagesItem_Shop(element, index, strings(), *this);
}

void gcWindow_Shop::onBeforeShow() {
    // Without a game the window shows unchanged: no pause, refresh or events.
    if (game_ == nullptr) {
        return;
    }
    // Restoring purchases asks the store: where everything is sold for money the button would do
    // nothing, so it is not offered.
    if (gui != nullptr && gui->rootWidget != nullptr) {
        if (auto* restore = gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(kRestore)) {
            // Its label is a widget of its own: the whole tree goes.
            restore->setVisibleTree(storeMode());
            restore->setEnabled(storeMode());
        }
    }
    // Gameplay pauses before the cards refresh, then event 25 is posted.
    game_->sendCommand("gameplay::pause");
    refresh();
    game_->services().events.post(25);
}

void gcWindow_Shop::onShown() {
    if (game_ != nullptr) {
        game_->services().events.post(26, true);
    }
}

void gcWindow_Shop::onHidden() {
    // Nothing to resume unless gameplay is active.
    if (game_ == nullptr || !game_->gameplay().isActive()) {
        return;
    }
    // While "GP_Menu" is visible the game stays paused.
    if (game_->services().windows.findVisible("GP_Menu") == nullptr) {
        game_->sendCommand("gameplay::resume");
        game_->services().events.post(27, true);
    }
    // A pending hint refill is reset to 0 whenever the shop closes during gameplay.
    if (gcPlayer* player = currentPlayer(game_); player != nullptr && player->item("refill_hint") > 0) {
        player->setItem("refill_hint", 0);
    }
}

void gcWindow_Shop::onRefresh() {
    refresh();
}

void gcWindow_Shop::refresh() {
    gcPlayer* player = currentPlayer(game_);
    // Without a profile neither the money label nor the cards change.
    if (player == nullptr) {
        return;
    }
    const std::int32_t cash = player->money();
    if (auto* label = gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(kMoney)) {
        const JCProperty* property = player->statistic().find("money");
        // The label shows the "money" statistic's text, "0" when it is missing.
        label->setPlainText(QEL::utf8ToWide(property != nullptr ? property->text() : std::string("0")));
    }
    if (pages_ == nullptr) {
        return;
    }
    for (JCPagesItem* item : pages_->items) {
        item->message(QEL::MSG_REFRESH, 0.0f, 0.0f, 0.0f, 0);
        // For example, with 40 coins a card costing 50 gets its button disabled and one costing 30
        // enabled, provided its other checks pass.
        if (auto* card = dynamic_cast<gcPagesItem_Shop*>(item); card != nullptr && card->forMoney) {
            card->setBuyEnabled(cash >= card->price);
        }
    }
}

std::int32_t gcWindow_Shop::onButtonClicked(std::int32_t id) {
    if (id == kClose) {
        if (manager != nullptr && manager->findVisible(name) == this) {
            hide(false);
        }
    } else if (id == kRestore) {
        QEL::JC_IGP_WRAPPER_I* store = QEL::JC_IGP_MANAGER::instance().wrapper();
        // Restoring is asked of the store only in store mode and when a store wrapper exists.
        if (storeMode() && store != nullptr) {
            store->restore();
        }
    } else if (id == kOfferwall) {
        if (manager != nullptr) {
            manager->show("Offerwall");
        }
    }
    return 0;
}

void gcWindow_Shop::onItemClicked(JCPagesItem* item) {
    auto* card = dynamic_cast<gcPagesItem_Shop*>(item);
    if (card == nullptr || game_ == nullptr) {
        return;
    }
    // The item is looked up again at click time, so the purchase uses current data.
    if (const JCStoreItem* entry = game_->findStoreItem(card->type)) {
        buy(*entry);
    }
}

void gcWindow_Shop::buy(const JCStoreItem& entry) {
    if (game_ == nullptr) {
        return;
    }
    const JCProperty* inapp = entry.find("inapp");
    // Store path: an unknown or invalid product makes the click do nothing, with no fallback to
    // money.
    if (storeMode() && inapp != nullptr && !inapp->text().empty()) {
        const QEL::JS_IGP_PRODUCT* product =
            inapp != nullptr ? QEL::JC_IGP_MANAGER::instance().findProductByName(inapp->text()) : nullptr;
        if (product != nullptr && product->valid) {
            game_->purchase(product->name);
        }
        return;
    }
    // Everything else is paid for with in-game money through the game.
    game_->buyWithMoney(entry);
}

void gcWindow_Shop::onStatisticChanged(std::string key, const JCProperty*) {
    // Other statistics leave the shop as it is.
    if (key == "money") {
        refresh();
    }
}
