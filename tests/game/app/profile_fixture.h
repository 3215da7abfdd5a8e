#pragma once
// Profiles under test: a wall clock the test sets, a delegate that records what the player
// manager tells it, and a save folder of its own in a temporary directory; what the manager tells
// the player is recorded.

#include "game/app/game_profile.h"
#include "game/app/profiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fixture {

struct FakeWallClock final : gcWallClock {
    std::int64_t seconds() const override { return now; }
    std::int64_t now = 1'700'000'000;
};

// "changed:<name>" for every current-profile change, "loaded" for the end of reading.
struct RecordingDelegate final : JIPlayerManagerDelegate {
    void onCurrentPlayerChanged(JCPlayerManager* manager, JCPlayer* player) override {
        EXPECT_EQ(manager->current(), player);
        calls.push_back("changed:" + (player != nullptr ? player->nameUtf8() : std::string("(none)")));
    }
    void onPlayersLoaded(JCPlayerManager*) override { calls.push_back("loaded"); }
    std::vector<std::string> calls;
};

class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("quelmar_profiles_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        folder = root.string() + "/";
        manager.setDelegate(&delegate);
        manager.setNotice(recordNotice());
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string playersPath() const { return folder + "players.xml"; }
    void writePlayers(const std::string& text) const { std::ofstream(playersPath(), std::ios::binary) << text; }
    void writeBackup(const std::string& text) const {
        std::ofstream(playersPath() + ".bak", std::ios::binary) << text;
    }
    static std::string contents(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Reads the players file into the manager.
    bool load(std::string* message = nullptr) { return loadPlayers(manager, folder, clock, message); }
    gcPlayer* player(std::size_t index) const { return static_cast<gcPlayer*>(manager.players().at(index).get()); }
    // What a manager tells the player goes to `notices`.
    JCPlayerManager::Notice recordNotice() {
        return [this](const std::string& text) { notices.push_back(text); };
    }

    std::filesystem::path root;
    std::string folder;
    FakeWallClock clock;
    RecordingDelegate delegate;
    JCPlayerManager manager;
    std::vector<std::string> notices;
};

}  // namespace fixture
