/*
 * Loads the product list from the "item" children of an XML node into the manager, then hands the
 * products to a store wrapper that fills in prices and runs purchases. The default wrapper is a
 * simulated store: it marks every product valid at price 0 with the text "TEST". A purchase there
 * ends after kPurchaseDelay through a sleep object, which calls back into the wrapper. init must
 * run first so that products exist, and update must keep being called for a pending purchase to
 * complete.
 */
#include "game/app/purchases.h"

#include "engine/core/text.h"
#include "engine/graphics/animators.h"

#include <pugixml.hpp>

#include <cstring>

namespace QEL {

// ------------------------------------------------------------------------------------- product

std::uint8_t JS_IGP_PRODUCT::typeFromText(const char* text) {
    // Only the first character counts: "consumable" and "Consumable" give TYPE_CONSUMABLE,
    // "non_consumable" gives TYPE_NON_CONSUMABLE, and an empty text (pugixml returns "" for a
    // missing attribute) or "subscription" gives TYPE_OTHER.
    switch (text[0]) {
        case 'C':
        case 'c':
            return TYPE_CONSUMABLE;
        case 'N':
        case 'n':
            return TYPE_NON_CONSUMABLE;
        default:
            return TYPE_OTHER;
    }
}

// ------------------------------------------------------------------------------------- wrapper

bool JC_IGP_WRAPPER_I::init(const std::string& applicationKey, void* /*window*/, JC_IGP_MANAGER* manager) {
    applicationKey_ = applicationKey;
    manager_ = manager;
    return true;
}

// ---------------------------------------------------------------------------- simulated store

JC_IGP_WRAPPER_TEST::JC_IGP_WRAPPER_TEST() {
    // The completion carries this wrapper's address as its word, and onDelayEnded casts it back to
    // call complete.
    completion_.userWord = reinterpret_cast<std::intptr_t>(this);
    completion_.function = &JC_IGP_WRAPPER_TEST::onDelayEnded;
}

JC_IGP_WRAPPER_TEST::~JC_IGP_WRAPPER_TEST() {
    // A purchase still waiting ends without a word to anybody.
    objects_.deleteAll();
}

void JC_IGP_WRAPPER_TEST::requestProducts() {
    if (manager_ == nullptr) {
        return;
    }
    for (const std::unique_ptr<JS_IGP_PRODUCT>& product : manager_->products()) {
        product->valid = true;
        product->price = 0.0;
        product->priceValueText = floatToString(0.0f);
        product->priceText = "TEST";
    }
    if (JC_IGP_DELEGATE* delegate = manager_->delegate()) {
        delegate->onProductsReceived();
    }
}

void JC_IGP_WRAPPER_TEST::purchase(const std::string& productId) {
    // One purchase at a time: a second one would take the first one's product away from it.
    if (pending_ != nullptr || manager_ == nullptr) {
        return;
    }
    JS_IGP_PRODUCT* product = manager_->findProductById(productId);
    JC_IGP_DELEGATE* delegate = manager_->delegate();
    if (product == nullptr || delegate == nullptr) {
        return;
    }
    pending_ = product;
    delegate->onPurchaseStarted();
    // The sleep only advances through objects_.update(), so without update() calls the purchase
    // stays pending and every further purchase is ignored.
    objects_.add(new JC_BOT_SLEEP(kPurchaseDelay, &completion_));
}

void JC_IGP_WRAPPER_TEST::update() { objects_.update(); }

std::int32_t JC_IGP_WRAPPER_TEST::onDelayEnded(std::intptr_t wrapper) {
    reinterpret_cast<JC_IGP_WRAPPER_TEST*>(wrapper)->complete();
    return 0;
}

void JC_IGP_WRAPPER_TEST::complete() {
    // The purchase is over before the delegate hears of it, so that the delegate may start the
    // next one from its callbacks.
    JS_IGP_PRODUCT* product = pending_;
    pending_ = nullptr;
    JC_IGP_DELEGATE* delegate = manager_ != nullptr ? manager_->delegate() : nullptr;
    if (delegate == nullptr || product == nullptr) {
        return;
    }
    delegate->onPurchaseSucceeded(product);
    // Success comes before finished, so the delegate has already credited the product when it
    // hears that the purchase flow is over.
    delegate->onPurchaseFinished(nullptr, true);
}

// ------------------------------------------------------------------------------------- manager

JC_IGP_MANAGER& JC_IGP_MANAGER::instance() {
    // A function-local static is built on the first call and destroyed at program exit.
    static JC_IGP_MANAGER manager;
    return manager;
}

JC_IGP_MANAGER::JC_IGP_MANAGER() : wrapper_(std::make_unique<JC_IGP_WRAPPER_TEST>()) {}

JC_IGP_MANAGER::~JC_IGP_MANAGER() {
    // The wrapper goes first because it keeps a pointer to the manager, and the test wrapper's
    // pending_ points into products_.
    wrapper_.reset();
    products_.clear();
}

bool JC_IGP_MANAGER::init(const pugi::xml_node& root, const std::string& defaultKey, void* window) {
    if (!root) {
        return false;
    }
    // Each call appends, so a second init duplicates the products; the find methods then return
    // the first match.
    for (const pugi::xml_node item : root.children("item")) {
        auto product = std::make_unique<JS_IGP_PRODUCT>();
        product->type = JS_IGP_PRODUCT::typeFromText(item.attribute("type").value());
        product->name = item.attribute("name").value();
        product->productId = item.attribute("product_id").value();
        products_.push_back(std::move(product));
    }
    if (!wrapper_) {
        return true;
    }
    const pugi::xml_attribute appKey = root.attribute("app_key");
    // A present app_key wins even when empty: app_key="" gives an empty key, not defaultKey.
    const std::string key = appKey ? std::string(appKey.value()) : defaultKey;
    const bool ready = wrapper_->init(key, window, this);
    if (ready) {
        // With the test wrapper, the delegate's onProductsReceived runs inside this call, before
        // init returns.
        wrapper_->requestProducts();
    }
    return ready;
}

JS_IGP_PRODUCT* JC_IGP_MANAGER::findProductByName(const std::string& name) const {
    for (const std::unique_ptr<JS_IGP_PRODUCT>& product : products_) {
        if (product->name == name) {
            return product.get();
        }
    }
    return nullptr;
}

JS_IGP_PRODUCT* JC_IGP_MANAGER::findProductById(const std::string& productId) const {
    for (const std::unique_ptr<JS_IGP_PRODUCT>& product : products_) {
        if (product->productId == productId) {
            return product.get();
        }
    }
    return nullptr;
}

// The old wrapper is destroyed here, so a pending test purchase ends silently. init is not called
// on the new one.
void JC_IGP_MANAGER::setWrapper(std::unique_ptr<JC_IGP_WRAPPER_I> wrapper) { wrapper_ = std::move(wrapper); }

}  // namespace QEL
