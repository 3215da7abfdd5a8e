/*
 * FakeAds builds one FakeWrapper for each provider code the manager asks for. Every wrapper
 * appends to the manager's own log vector, so one list holds all providers' calls in the order
 * they came. shown() then filters that list.
 */
#pragma once
// Ad providers for tests: every one initialises and writes down what it is asked, in one log.

#include "engine/core/property_map.h"
#include "game/app/ad_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace test_ads {

struct AdCall {
    std::int32_t provider;
    std::string what;
    std::int32_t mode;
    std::string placement;
    // The defaulted equality compares all four fields, so tests can check whole logs with
    // EXPECT_EQ.
    bool operator==(const AdCall&) const = default;
};

// A call from provider 2 to show mode 1 at "menu" prints as 2:show(1,"menu"), which keeps gtest
// failure output readable.
inline std::ostream& operator<<(std::ostream& out, const AdCall& call) {
    return out << call.provider << ":" << call.what << "(" << call.mode << ",\"" << call.placement << "\")";
}

// A provider that initialises and writes down what it is asked.
class FakeWrapper : public JIAdWrapper {
public:
    FakeWrapper(std::int32_t provider, std::vector<AdCall>& log) : provider_(provider), log_(log) {}
    bool init(const JCPropertyMap&) override { return true; }
    void update() override { note("update"); }
    void show(std::int32_t mode, const std::string& placement) override { note("show", mode, placement); }
    void prepare(std::int32_t mode, const std::string& placement) override { note("prepare", mode, placement); }
    void hide(std::int32_t mode) override { note("hide", mode); }
    void onClosed() override { note("closed"); }
    void showVideo(const std::string& placement) override { note("video", -1, placement); }
    void showOffers(const std::string& placement) override { note("offers", -1, placement); }

private:
    // A call with no mode or placement is stored with -1 and an empty string, so update() logs
    // {provider,"update",-1,""}.
    void note(const char* what, std::int32_t mode = -1, const std::string& placement = std::string()) {
        log_.push_back({provider_, what, mode, placement});
    }
    std::int32_t provider_;
    // A reference to the owning FakeAds log, shared by every wrapper that object creates.
    std::vector<AdCall>& log_;
};

class FakeAds : public JCAdManager {
public:
    void add(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            JCPropertyMap provider;
            provider.setString("name", name);
            // Each name becomes a property map holding only "name". If the manager refuses it, the
            // test fails and shows that name.
            EXPECT_TRUE(addProvider(provider)) << name;
        }
    }
    // The providers asked to show, in order.
    std::vector<std::int32_t> shown() const {
        std::vector<std::int32_t> providers;
        for (const AdCall& call : log) {
            // Only "show" entries count here; prepare, video and offers calls are skipped.
            if (call.what == "show") {
                providers.push_back(call.provider);
            }
        }
        return providers;
    }
    std::vector<AdCall> log;

protected:
    std::unique_ptr<JIAdWrapper> createWrapper(std::int32_t code) override {
        // The wrapper takes the code it was created for as its provider number.
        return std::make_unique<FakeWrapper>(code, log);
    }
};

}  // namespace test_ads
