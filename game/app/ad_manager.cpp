/*
 * Default ad delegate bodies, the test wrapper, the process-wide manager and the path from the ads
 * document to registered wrappers. load turns each child element into a fresh property map and
 * hands it to addProvider. addProvider maps the map's "name" to a provider code, skips codes that
 * already have a wrapper, asks createWrapper for one and keeps it only when its init accepts the
 * map. JCAdWrapperTest refuses every map, so with the base createWrapper no provider is ever
 * registered.
 */
#include "game/app/ad_manager.h"

#include <utility>

#include "engine/core/property_map.h"

void JIAdDelegate::onAdReward(std::int32_t, std::intptr_t) {}
void JIAdDelegate::onAdOpened() {}
void JIAdDelegate::onAdHidden() {}
void JIAdDelegate::onAdClosed(std::int32_t) {}
void JIAdDelegate::onGameplayAd(std::int32_t, std::int32_t) {}
void JIAdDelegate::onAdNext(std::int32_t, bool) {}
void JIAdDelegate::onOfferAvailable(std::int32_t) {}
void JIAdDelegate::onAdEvent(std::int32_t, const std::string&) {}

bool JCAdWrapperTest::init(const JCPropertyMap&) {
    return false;  // not available: no ad network can be reached from here
}

JCAdManager::~JCAdManager() = default;

// A function-local static is built on the first call, with thread-safe initialisation, and
// destroyed after main returns.
JCAdManager& JCAdManager::instance() {
    static JCAdManager manager;
    return manager;
}

std::int32_t JCAdManager::providerCode(const std::string& name) {
    static const std::pair<const char*, std::int32_t> kCodes[] = {
        {"iad", AD_PROVIDER_IAD},
        {"iad_fs", AD_PROVIDER_IAD_FS},
        {"admob", AD_PROVIDER_ADMOB},
        {"chartboost", AD_PROVIDER_CHARTBOOST},
        {"adbuddiz", AD_PROVIDER_ADBUDDIZ},
        {"adcolony", AD_PROVIDER_ADCOLONY},
        {"gamehouse", AD_PROVIDER_GAMEHOUSE},
        {"flurry", AD_PROVIDER_FLURRY},
        {"sponsorpay", AD_PROVIDER_SPONSORPAY},
        {"tapjoy", AD_PROVIDER_TAPJOY},
    };
    // Linear scan over the ten pairs with exact, case-sensitive comparison: "admob" gives
    // AD_PROVIDER_ADMOB, "AdMob" gives AD_PROVIDER_UNKNOWN.
    for (const auto& [known, code] : kCodes) {
        if (name == known) {
            return code;
        }
    }
    return AD_PROVIDER_UNKNOWN;
}

bool JCAdManager::load(pugi::xml_node ads) {
    for (pugi::xml_node entry = ads.first_child(); entry; entry = entry.next_sibling()) {
        // Text, comment and other non-element children are skipped.
        if (entry.type() != pugi::node_element) {
            continue;
        }
        // A fresh map per entry, so no key of one provider leaks into the next.
        JCPropertyMap provider;
        provider.loadXml(entry);
        addProvider(provider);
    }
    // True whatever addProvider answered for each entry.
    return true;
}

bool JCAdManager::addProvider(const JCPropertyMap& provider) {
    const JCProperty* name = provider.find("name");
    // A missing "name" becomes the empty string, which maps to AD_PROVIDER_UNKNOWN; the base
    // createWrapper then gives null.
    const std::int32_t code = providerCode(name != nullptr ? name->text() : std::string());
    // Only a registered wrapper blocks its code; a refused one is never stored, so a later entry
    // with the same name gets its own try.
    if (wrappers_.count(code) != 0) {
        return false;
    }
    std::unique_ptr<JIAdWrapper> wrapper = createWrapper(code);
    // On refusal the unique_ptr deletes the new wrapper as the function returns.
    if (wrapper == nullptr || !wrapper->init(provider)) {
        return false;
    }
    wrappers_.emplace(code, std::move(wrapper));
    return true;
}

JIAdWrapper* JCAdManager::findWrapper(std::int32_t code) const {
    const auto it = wrappers_.find(code);
    return it != wrappers_.end() ? it->second.get() : nullptr;
}

std::unique_ptr<JIAdWrapper> JCAdManager::createWrapper(std::int32_t code) {
    // Codes 0 through 9 are the known providers; AD_PROVIDER_UNKNOWN (11) falls outside the range.
    if (code >= AD_PROVIDER_IAD && code <= AD_PROVIDER_TAPJOY) {
        return std::make_unique<JCAdWrapperTest>(this);
    }
    return nullptr;
}
