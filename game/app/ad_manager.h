#pragma once
// Advertising seam. Each ad network is reached through one wrapper, registered in the
// process-wide ad manager under the network's provider code when its initialisation succeeds.
// The edition's ads document lists the providers with their settings. Users look a provider's
// wrapper up first and do nothing when it is absent; wrappers report back to the game through
// the ad delegate. The only wrapper here is JCAdWrapperTest: no network is reachable, so its
// initialisation answers "not available" and the game runs without ads.

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class JCPropertyMap;
class JCAdManager;

// Provider codes (JCAdManager::providerCode). 10 is not used.
enum JE_AD_PROVIDER : std::int32_t {
    AD_PROVIDER_IAD = 0,
    AD_PROVIDER_IAD_FS = 1,
    AD_PROVIDER_ADMOB = 2,
    AD_PROVIDER_CHARTBOOST = 3,
    AD_PROVIDER_ADBUDDIZ = 4,
    AD_PROVIDER_ADCOLONY = 5,
    AD_PROVIDER_GAMEHOUSE = 6,
    AD_PROVIDER_FLURRY = 7,
    AD_PROVIDER_SPONSORPAY = 8,
    AD_PROVIDER_TAPJOY = 9,
    AD_PROVIDER_UNKNOWN = 11,
};

// Ad modes passed to the wrappers.
enum JE_AD_MODE : std::int32_t {
    AD_MODE_BANNER = 0,
    AD_MODE_FULL_SCREEN = 2,
};

// What the game hears from the ad wrappers. Every operation does nothing unless overridden.
class JIAdDelegate {
public:
    virtual ~JIAdDelegate() = default;
    virtual void onAdReward(std::int32_t amount, std::intptr_t extra);
    virtual void onAdOpened();
    virtual void onAdHidden();
    virtual void onAdClosed(std::int32_t provider);
    virtual void onGameplayAd(std::int32_t provider, std::int32_t mode);
    virtual void onAdNext(std::int32_t provider, bool flag);
    virtual void onOfferAvailable(std::int32_t provider);
    virtual void onAdEvent(std::int32_t provider, const std::string& event);
};

// One ad network. init answers whether the provider is usable; the manager keeps only wrappers
// that answered true.
class JIAdWrapper {
public:
    virtual ~JIAdWrapper() = default;
    // The provider's entry of the ads document, its "name" included.
    virtual bool init(const JCPropertyMap& settings) = 0;
    virtual void update() = 0;
    virtual void show(std::int32_t mode, const std::string& placement) = 0;
    virtual void prepare(std::int32_t mode, const std::string& placement) = 0;
    virtual void hide(std::int32_t mode) = 0;
    virtual void onClosed() = 0;
    virtual void showVideo(const std::string& placement) = 0;
    virtual void showOffers(const std::string& placement) = 0;
};

// The wrapper of every known provider: no ad network is reachable from this program, so its
// initialisation always fails and the other operations do nothing.
class JCAdWrapperTest : public JIAdWrapper {
public:
    explicit JCAdWrapperTest(JCAdManager* manager) : manager_(manager) {}

    bool init(const JCPropertyMap& settings) override;
    void update() override {}
    void show(std::int32_t, const std::string&) override {}
    void prepare(std::int32_t, const std::string&) override {}
    void hide(std::int32_t) override {}
    void onClosed() override {}
    void showVideo(const std::string&) override {}
    void showOffers(const std::string&) override {}

    JCAdManager* manager() const { return manager_; }

private:
    JCAdManager* manager_;  // not owned
};

class JCAdManager {
public:
    JCAdManager() = default;
    JCAdManager(const JCAdManager&) = delete;
    JCAdManager& operator=(const JCAdManager&) = delete;
    // Deletes every registered wrapper.
    virtual ~JCAdManager();

    // The process-wide manager, built empty on first use and destroyed at exit.
    static JCAdManager& instance();

    // The code of a provider name, compared exactly (letter case counts); AD_PROVIDER_UNKNOWN for
    // any other name.
    static std::int32_t providerCode(const std::string& name);

    // Offers every child element of the ads element, in document order, to addProvider as a
    // fresh key/value map. A null element adds nothing. Always true.
    bool load(pugi::xml_node ads);
    // Registers the provider named by the map's "name" (missing: empty, unknown) when no wrapper
    // has its code yet, a wrapper exists for it and that wrapper's init accepts the map. False
    // otherwise; a wrapper whose init fails is deleted.
    bool addProvider(const JCPropertyMap& provider);
    // The registered wrapper of the code, or null.
    JIAdWrapper* findWrapper(std::int32_t code) const;
    const std::map<std::int32_t, std::unique_ptr<JIAdWrapper>>& wrappers() const { return wrappers_; }

    // The game's ad delegate (not owned); null until the game sets it.
    JIAdDelegate* delegate() const { return delegate_; }
    void setDelegate(JIAdDelegate* delegate) { delegate_ = delegate; }

protected:
    // A new wrapper for the code: JCAdWrapperTest for the known providers, null for unknown ones.
    virtual std::unique_ptr<JIAdWrapper> createWrapper(std::int32_t code);

private:
    std::map<std::int32_t, std::unique_ptr<JIAdWrapper>> wrappers_;
    JIAdDelegate* delegate_ = nullptr;
};
