#pragma once
// In-app purchases. JC_IGP_MANAGER is the one process-wide entry point to the platform store: it
// holds the store products read from the edition's in-app document, the delegate that hears about
// purchases (the game object) and the wrapper that talks to the store. JC_IGP_WRAPPER_I is the
// seam to a store; the one we ship, JC_IGP_WRAPPER_TEST, is a simulated store in which every
// product is valid, every price reads "TEST" and every purchase succeeds two seconds (of update
// time) after it starts.
//
// Everything but the initialisation (on the loader thread during set-up) runs on the main thread.

#include "engine/core/base_object.h"
#include "engine/core/engine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace QEL {

// The application key built into the game; the in-app document's "app_key" replaces it.
inline constexpr const char* kDefaultStoreAppKey = "5c0e9a27d1f84b36a9e2c7054fb18d63e0a4927b";

// One store product (one "item" of the in-app document).
struct JS_IGP_PRODUCT {
    enum : std::uint8_t { TYPE_CONSUMABLE = 0, TYPE_NON_CONSUMABLE = 1, TYPE_OTHER = 2 };

    bool valid = false;            // set once the store has answered the product request
    std::uint8_t type = TYPE_OTHER;
    std::string name;              // the game's own name; catalogue entries and packs use it
    std::string productId;         // the store's identifier
    std::string priceText;         // the localised price the store reports, shown on cards
    std::string priceValueText;    // the price as a number in text form
    double price = 0.0;            // the price as the store reports it

    // "type": C or c first gives consumable, N or n non-consumable, anything else (or nothing)
    // other.
    static std::uint8_t typeFromText(const char* text);
};

// Hears about the store's answers and purchases (the game object).
class JC_IGP_DELEGATE {
public:
    virtual ~JC_IGP_DELEGATE() = default;

    virtual void onProductsReceived() = 0;
    virtual void onPurchaseStarted() = 0;
    // The product, or null when the store does not say; ok whether the purchase succeeded.
    virtual void onPurchaseFinished(JS_IGP_PRODUCT* product, bool ok) = 0;
    virtual void onPurchaseSucceeded(JS_IGP_PRODUCT* product) = 0;
};

class JC_IGP_MANAGER;

// The seam to a store. A wrapper fills the products' validity and prices and then reports
// onProductsReceived, reports every purchase through onPurchaseStarted, onPurchaseSucceeded (for a
// bought product) and onPurchaseFinished, and may draw its own interface.
class JC_IGP_WRAPPER_I {
public:
    virtual ~JC_IGP_WRAPPER_I() = default;

    // Keeps the key and the manager; the window handle is not needed here. True.
    virtual bool init(const std::string& applicationKey, void* window, JC_IGP_MANAGER* manager);
    virtual void requestProducts() = 0;
    virtual void restore() = 0;
    virtual void purchase(const std::string& productId) = 0;
    virtual void draw() = 0;
    virtual void update() = 0;

    JC_IGP_MANAGER* manager() const { return manager_; }
    const std::string& applicationKey() const { return applicationKey_; }

protected:
    JC_IGP_MANAGER* manager_ = nullptr;  // not owned
    std::string applicationKey_;
};

// The simulated store.
class JC_IGP_WRAPPER_TEST : public JC_IGP_WRAPPER_I {
public:
    static constexpr float kPurchaseDelay = 2.0f;  // seconds of update time

    JC_IGP_WRAPPER_TEST();
    ~JC_IGP_WRAPPER_TEST() override;
    JC_IGP_WRAPPER_TEST(const JC_IGP_WRAPPER_TEST&) = delete;
    JC_IGP_WRAPPER_TEST& operator=(const JC_IGP_WRAPPER_TEST&) = delete;

    // Every product valid, price 0, price value "0", price text "TEST"; then onProductsReceived.
    void requestProducts() override;
    // Nothing to restore.
    void restore() override {}
    // Starts the purchase of the product with that id: onPurchaseStarted at once, success after
    // kPurchaseDelay. Ignored (no delegate call) for an unknown id, without a delegate and while
    // another purchase waits.
    void purchase(const std::string& productId) override;
    void draw() override {}
    // One update pass of the purchase delay.
    void update() override;

    JS_IGP_PRODUCT* pending() const { return pending_; }
    const JC_BASE_LIST& objects() const { return objects_; }

private:
    static std::int32_t onDelayEnded(std::intptr_t wrapper);
    void complete();

    JS_IGP_PRODUCT* pending_ = nullptr;  // the product being bought
    JC_BASE_LIST objects_;               // runs the purchase delay
    JS_CALLBACK completion_;             // {this wrapper, onDelayEnded}
};

class JC_IGP_MANAGER {
public:
    // The game's manager, built on first use (no products, no delegate, a simulated store) and
    // destroyed at exit. Other managers (tests) are built the same way with the constructor.
    static JC_IGP_MANAGER& instance();

    JC_IGP_MANAGER();
    ~JC_IGP_MANAGER();  // deletes the wrapper, then the products
    JC_IGP_MANAGER(const JC_IGP_MANAGER&) = delete;
    JC_IGP_MANAGER& operator=(const JC_IGP_MANAGER&) = delete;

    // Reads the products (every child element named "item" of the root: "name", "product_id",
    // "type"), then, with a wrapper, initialises it with the root's "app_key" when the root has
    // one (else the default key) and, when that succeeds, asks it for the products. False for a
    // null root (nothing read); true without a wrapper; otherwise the wrapper's init result.
    bool init(const pugi::xml_node& root, const std::string& defaultKey, void* window);

    JS_IGP_PRODUCT* findProductByName(const std::string& name) const;
    JS_IGP_PRODUCT* findProductById(const std::string& productId) const;

    const std::vector<std::unique_ptr<JS_IGP_PRODUCT>>& products() const { return products_; }

    JC_IGP_DELEGATE* delegate() const { return delegate_; }
    void setDelegate(JC_IGP_DELEGATE* delegate) { delegate_ = delegate; }

    JC_IGP_WRAPPER_I* wrapper() const { return wrapper_.get(); }
    // Replaces the store (a real store's wrapper; null: none). The previous one is deleted.
    void setWrapper(std::unique_ptr<JC_IGP_WRAPPER_I> wrapper);

private:
    std::vector<std::unique_ptr<JS_IGP_PRODUCT>> products_;
    JC_IGP_DELEGATE* delegate_ = nullptr;  // not owned
    std::unique_ptr<JC_IGP_WRAPPER_I> wrapper_;
};

}  // namespace QEL
