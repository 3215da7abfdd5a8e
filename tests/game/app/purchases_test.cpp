// The in-app purchase manager over the simulated store: the products of the in-app document, the
// application key, the store's answer, and purchases that succeed, are refused or are cut short.

#include "game/app/purchases.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using QEL::JC_IGP_DELEGATE;
using QEL::JC_IGP_MANAGER;
using QEL::JC_IGP_WRAPPER_I;
using QEL::JC_IGP_WRAPPER_TEST;
using QEL::JS_IGP_PRODUCT;

// Two item elements with an offer element between them: only item children become products, in
// document order, so the offer is never found and pack_sea ends up second.
constexpr const char* kProducts =
    "<inapp>"
    "  <item name=\"life_refill\" product_id=\"com.example.life_refill\" type=\"consumable\"/>"
    "  <offer name=\"ignored\" product_id=\"com.example.ignored\"/>"
    "  <item name=\"pack_sea\" product_id=\"com.example.pack_sea\" type=\"nonconsumable\"/>"
    "</inapp>";

// Writes down what the store tells the game, in order.
class RecordingDelegate : public JC_IGP_DELEGATE {
public:
    void onProductsReceived() override { calls.push_back("received"); }
    void onPurchaseStarted() override { calls.push_back("started"); }
    // Records the product's name, or null when none is passed; in the purchases below a success
    // finishes with a null product, hence the expected "finished null ok".
    void onPurchaseFinished(JS_IGP_PRODUCT* product, bool ok) override {
        calls.push_back(std::string("finished ") + (product != nullptr ? product->name : "null") +
                        (ok ? " ok" : " failed"));
        // Runs after the finish is recorded, so a test can react to it, as the chained purchase
        // test does by starting a second purchase from inside this call.
        if (onFinished) {
            onFinished();
        }
    }
    void onPurchaseSucceeded(JS_IGP_PRODUCT* product) override {
        calls.push_back("succeeded " + (product != nullptr ? product->name : std::string("null")));
    }

    std::vector<std::string> calls;
    std::function<void()> onFinished;
};

// Counts what the manager asks of its store; init answers as told.
class ScriptedWrapper : public JC_IGP_WRAPPER_I {
public:
    explicit ScriptedWrapper(bool answer) : answer_(answer) {}
    // Lets the base class take the key, window and manager first, then counts the call and returns
    // the scripted answer, which the manager's own init passes back.
    bool init(const std::string& key, void* window, JC_IGP_MANAGER* manager) override {
        JC_IGP_WRAPPER_I::init(key, window, manager);
        ++inits;
        return answer_;
    }
    // Only counted, never answered, so nothing here marks a product valid or calls a delegate.
    void requestProducts() override { ++requests; }
    void restore() override {}
    void purchase(const std::string&) override {}
    void draw() override {}
    void update() override {}

    int inits = 0;
    int requests = 0;

private:
    bool answer_;
};

class Purchases : public ::testing::Test {
protected:
    // frameTime is a process-wide value that advance() changes; it is saved here and restored in
    // TearDown so later tests see the original.
    void SetUp() override { savedFrameTime_ = QEL::gEngineCallbacks.frameTime; }
    void TearDown() override { QEL::gEngineCallbacks.frameTime = savedFrameTime_; }

    // Each call reloads the one document_, so an earlier call's tree is replaced and its nodes
    // must not be used after the next parse.
    pugi::xml_node parse(const char* xml) {
        EXPECT_TRUE(document_.load_string(xml));
        return document_.document_element();
    }

    // Initialised with kProducts, the delegate set afterwards as the game does.
    void start() {
        // Passes the default key and no window; the delegate is attached only afterwards, so the
        // store's immediate answer to the product request during init reaches nobody.
        ASSERT_TRUE(manager_.init(parse(kProducts), QEL::kDefaultStoreAppKey, nullptr));
        manager_.setDelegate(&delegate_);
    }

    // The static_cast holds only while the manager's wrapper is the simulated store type, the
    // default for a new manager and what the cut-short test installs again.
    JC_IGP_WRAPPER_TEST& store() { return *static_cast<JC_IGP_WRAPPER_TEST*>(manager_.wrapper()); }

    // Update passes of the store at the given frame time.
    void advance(int frames, float frameTime = 0.5f) {
        // Each pass lets the store count frameTime seconds: at the default 0.5 s four passes make
        // the 2.0 s a purchase waits, while passes at 0.0f never move it on.
        QEL::gEngineCallbacks.frameTime = frameTime;
        for (int i = 0; i < frames; ++i) {
            manager_.wrapper()->update();
        }
    }

    pugi::xml_document document_;
    JC_IGP_MANAGER manager_;
    RecordingDelegate delegate_;
    float savedFrameTime_ = 0.0f;
};

TEST_F(Purchases, ProductsAreTheItemChildrenInOrder) {
    start();
    ASSERT_EQ(manager_.products().size(), 2u);
    const JS_IGP_PRODUCT& first = *manager_.products()[0];
    EXPECT_EQ(first.name, "life_refill");
    EXPECT_EQ(first.productId, "com.example.life_refill");
    EXPECT_EQ(first.type, JS_IGP_PRODUCT::TYPE_CONSUMABLE);
    EXPECT_EQ(manager_.products()[1]->name, "pack_sea");
    EXPECT_EQ(manager_.products()[1]->type, JS_IGP_PRODUCT::TYPE_NON_CONSUMABLE);

    // Lookups match the whole string exactly and with case, and names and ids are kept apart.
    EXPECT_EQ(manager_.findProductByName("pack_sea"), manager_.products()[1].get());
    EXPECT_EQ(manager_.findProductById("com.example.life_refill"), manager_.products()[0].get());
    EXPECT_EQ(manager_.findProductByName("ignored"), nullptr);
    EXPECT_EQ(manager_.findProductByName("Pack_sea"), nullptr);
    EXPECT_EQ(manager_.findProductById("life_refill"), nullptr);  // names are not ids
}

TEST_F(Purchases, TypeCodeFromTheFirstLetter) {
    struct Case {
        const char* item;
        std::uint8_t type;
    };
    // The type comes from the first character alone: c or C gives 0, n or N gives 1, anything
    // else, including an empty value, a leading space or no attribute, gives 2.
    const Case cases[] = {
        {"<item type=\"Consumable\"/>", 0}, {"<item type=\"c\"/>", 0},     {"<item type=\"non\"/>", 1},
        {"<item type=\"N\"/>", 1},          {"<item type=\"xyz\"/>", 2},   {"<item type=\"\"/>", 2},
        {"<item type=\" c\"/>", 2},         {"<item/>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A fresh manager for each case, so each holds only the one product of its own document.
        JC_IGP_MANAGER manager;
        ASSERT_TRUE(manager.init(parse((std::string("<inapp>") + c.item + "</inapp>").c_str()), "key", nullptr));
        ASSERT_EQ(manager.products().size(), 1u);
        EXPECT_EQ(manager.products()[0]->type, c.type);
        // Missing name and product_id attributes leave empty strings rather than failing the init.
        EXPECT_EQ(manager.products()[0]->name, "");
        EXPECT_EQ(manager.products()[0]->productId, "");
    }
}

TEST_F(Purchases, TheStoreAnswersEveryProductAsValidForTest) {
    start();
    EXPECT_TRUE(delegate_.calls.empty());  // no delegate yet while the store answered
    // init has already had the simulated store answer every product: valid, price 0, with the
    // texts TEST and 0.
    for (const auto& product : manager_.products()) {
        EXPECT_TRUE(product->valid);
        EXPECT_EQ(product->priceText, "TEST");
        EXPECT_EQ(product->priceValueText, "0");
        EXPECT_EQ(product->price, 0.0);
    }
    // Asked again with the game listening, the game hears of it.
    manager_.wrapper()->requestProducts();
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{"received"});
}

TEST_F(Purchases, ApplicationKeyFromTheDocumentOrTheDefault) {
    struct Case {
        const char* root;
        const char* key;
    };
    // An app_key attribute on the root replaces the key passed to init even when empty; only an
    // absent attribute falls back to the passed default.
    const Case cases[] = {
        {"<inapp/>", QEL::kDefaultStoreAppKey},
        {"<inapp app_key=\"0123abcd\"/>", "0123abcd"},
        {"<inapp app_key=\"\"/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        JC_IGP_MANAGER manager;
        ASSERT_TRUE(manager.init(parse(c.root), QEL::kDefaultStoreAppKey, nullptr));
        EXPECT_EQ(manager.wrapper()->applicationKey(), c.key);
        EXPECT_EQ(manager.wrapper()->manager(), &manager);
    }
    // The default key is 40 lowercase hexadecimal characters.
    const std::string key = QEL::kDefaultStoreAppKey;
    EXPECT_EQ(key.size(), 40u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(Purchases, InitWithoutDocumentOrWithoutStore) {
    // No document: nothing read, the store not started.
    EXPECT_FALSE(manager_.init(pugi::xml_node(), QEL::kDefaultStoreAppKey, nullptr));
    EXPECT_TRUE(manager_.products().empty());
    // The store's manager stays null, which shows its init was never reached for a null node.
    EXPECT_EQ(manager_.wrapper()->manager(), nullptr);

    // No store: the products are read and stay unanswered.
    JC_IGP_MANAGER bare;
    // With no wrapper, init still reads both products and succeeds, but nobody answers them, so
    // they stay invalid.
    bare.setWrapper(nullptr);
    EXPECT_TRUE(bare.init(parse(kProducts), QEL::kDefaultStoreAppKey, nullptr));
    ASSERT_EQ(bare.products().size(), 2u);
    EXPECT_FALSE(bare.products()[0]->valid);
}

TEST_F(Purchases, AStoreThatDoesNotStartIsNotAskedForProducts) {
    // Once with a store that starts and once with one that refuses: init returns the store's
    // answer, the store is initialised exactly once, and products are requested only when it
    // started; the document is read either way.
    for (const bool answer : {true, false}) {
        JC_IGP_MANAGER manager;
        auto wrapper = std::make_unique<ScriptedWrapper>(answer);
        ScriptedWrapper* store = wrapper.get();
        manager.setWrapper(std::move(wrapper));
        EXPECT_EQ(manager.init(parse(kProducts), "key", nullptr), answer);
        EXPECT_EQ(store->inits, 1);
        EXPECT_EQ(store->requests, answer ? 1 : 0);
        EXPECT_EQ(manager.products().size(), 2u);
    }
}

TEST_F(Purchases, APurchaseSucceedsTwoSecondsOfUpdatesAfterItStarts) {
    start();
    store().purchase("com.example.pack_sea");
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{"started"});
    EXPECT_EQ(store().pending(), manager_.findProductByName("pack_sea"));

    // Three passes at 0.5 s make 1.5 s, short of the wait, so only the start is recorded.
    advance(3);  // 1.5 s
    EXPECT_EQ(delegate_.calls.size(), 1u);
    // The fourth pass reaches 2.0 s: success is reported first, then the finish, and the store
    // drops the pending purchase and its objects.
    advance(1);  // 2.0 s
    EXPECT_EQ(delegate_.calls, (std::vector<std::string>{"started", "succeeded pack_sea", "finished null ok"}));
    EXPECT_EQ(store().pending(), nullptr);
    EXPECT_TRUE(store().objects().empty());

    // Further passes report nothing more, so each purchase finishes once.
    advance(10);
    EXPECT_EQ(delegate_.calls.size(), 3u);
}

TEST_F(Purchases, WithoutUpdatesAPurchaseWaits) {
    start();
    store().purchase("com.example.life_refill");
    // A hundred passes at zero frame time add no time, and a single pass of 2.0 s is then enough.
    advance(100, 0.0f);
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{"started"});
    advance(1, 2.0f);
    EXPECT_EQ(delegate_.calls.back(), "finished null ok");
}

TEST_F(Purchases, RefusedPurchasesTellNobody) {
    start();
    // An unknown id, an empty id and a product name are all refused without a word to the
    // delegate.
    store().purchase("com.example.unknown");
    store().purchase("");
    store().purchase("life_refill");  // a name, not an id
    // With the delegate removed, even a known id leaves nothing recorded, and after the updates
    // nothing is pending.
    manager_.setDelegate(nullptr);
    store().purchase("com.example.life_refill");  // nobody to tell
    advance(10);
    EXPECT_TRUE(delegate_.calls.empty());
    EXPECT_EQ(store().pending(), nullptr);
    EXPECT_TRUE(store().objects().empty());

    // A store that was never initialised knows no products.
    JC_IGP_MANAGER fresh;
    // A manager that never ran init has read no products, so its store refuses the id even with a
    // delegate set.
    fresh.setDelegate(&delegate_);
    fresh.wrapper()->purchase("com.example.life_refill");
    EXPECT_TRUE(delegate_.calls.empty());
}

TEST_F(Purchases, OnePurchaseAtATime) {
    start();
    store().purchase("com.example.pack_sea");
    advance(2);
    store().purchase("com.example.life_refill");  // while the first one waits
    store().purchase("com.example.unknown");
    // Neither later call replaced or queued anything: pack_sea is still pending, finishes alone
    // after the remaining two passes, and nothing starts afterwards.
    EXPECT_EQ(store().pending(), manager_.findProductByName("pack_sea"));
    advance(2);
    EXPECT_EQ(delegate_.calls, (std::vector<std::string>{"started", "succeeded pack_sea", "finished null ok"}));
    advance(10);
    EXPECT_EQ(delegate_.calls.size(), 3u);
}

TEST_F(Purchases, TheNextPurchaseMayStartWhenTheGameHearsTheLastOneFinished) {
    start();
    // Clears itself before buying so the second finish does not start a third; the store accepts
    // the new purchase because the first is no longer pending when its finish is reported.
    delegate_.onFinished = [this] {
        delegate_.onFinished = nullptr;
        store().purchase("com.example.life_refill");
    };
    store().purchase("com.example.pack_sea");
    // The fourth pass finishes pack_sea and, inside its finish, starts life_refill, which becomes
    // the pending one.
    advance(4);
    EXPECT_EQ(store().pending(), manager_.findProductByName("life_refill"));
    // Five more passes, 2.5 s, cover the second purchase's wait.
    advance(5);
    EXPECT_EQ(delegate_.calls,
              (std::vector<std::string>{"started", "succeeded pack_sea", "finished null ok", "started",
                                        "succeeded life_refill", "finished null ok"}));
}

TEST_F(Purchases, APurchaseCutShortTellsNobody) {
    // The game stops listening while the purchase waits.
    start();
    store().purchase("com.example.pack_sea");
    // Removing the delegate while the purchase waits makes the store drop it during the updates
    // without reporting success or the finish.
    manager_.setDelegate(nullptr);
    advance(4);
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{"started"});
    EXPECT_EQ(store().pending(), nullptr);

    // The store goes away (replaced, or the manager ends at exit) while the purchase waits.
    manager_.setDelegate(&delegate_);
    store().purchase("com.example.pack_sea");
    // Replacing the wrapper discards the waiting purchase with the old store; the updates go to
    // the new one, which has nothing pending, so only the second start is heard.
    manager_.setWrapper(std::make_unique<JC_IGP_WRAPPER_TEST>());
    advance(10);
    EXPECT_EQ(delegate_.calls, (std::vector<std::string>{"started", "started"}));
}

// Not a fixture test, so frameTime is untouched; instance() returns the same manager on each call,
// and its store is the simulated one.
TEST(PurchaseManager, OneManagerForTheProcessWithTheSimulatedStore) {
    JC_IGP_MANAGER& manager = JC_IGP_MANAGER::instance();
    EXPECT_EQ(&manager, &JC_IGP_MANAGER::instance());
    EXPECT_NE(dynamic_cast<JC_IGP_WRAPPER_TEST*>(manager.wrapper()), nullptr);
}

}  // namespace
