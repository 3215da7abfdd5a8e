#pragma once
// The offer wall: the ad providers that reported an offer, newest last. Button 3 opens the offers
// of the newest one (enabled only while one is listed), button 2 asks the offer provider for news;
// any click closes the wall.

#include "engine/ui/window.h"

#include <cstdint>
#include <vector>

class JCAdManager;

class gcWindow_Offerwall : public JCWindow {
public:
    static constexpr std::int32_t kProvider = 2;
    static constexpr std::int32_t kOffers = 3;
    // The provider whose wrapper button 2 updates.
    static constexpr std::int32_t kOfferProvider = 8;

    ~gcWindow_Offerwall() override;

    // A provider reported an offer: listed, and button 3 enabled.
    void addOffer(std::int32_t provider);
    void onBeforeShow() override;
    std::int32_t onButtonClicked(std::int32_t id) override;

    // The manager whose wrappers the wall asks: by default the application game's.
    void setAdManager(JCAdManager* ads) { ads_ = ads; }

    std::vector<std::int32_t> offers;

private:
    JCAdManager& ads() const;
    void enableOffers(bool enabled);

    JCAdManager* ads_ = nullptr;  // not owned
};
