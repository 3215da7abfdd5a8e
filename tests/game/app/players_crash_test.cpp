// Saving the profiles survives being killed at any moment: a child process saves in a loop and is
// killed with SIGKILL a few hundred times; after every kill the save folder holds a whole players
// file, old or new, and the game reads every profile back.

#include "profile_fixture.h"

#include "support/killed_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr std::int32_t kProfiles = 8;
constexpr std::int32_t kLevels = 12;

using PlayersCrashTest = fixture::SaveFolderTest;

// Each save raises every profile's money by one: a whole file holds the same money in every
// profile, the number of saves the profiles have been through.
std::int32_t savesOf(const JCPlayerManager& manager) {
    std::int32_t saves = -1;
    for (const auto& player : manager.players()) {
        const std::int32_t money = static_cast<const gcPlayer&>(*player).statistic().find("money")->intValue();
        if (saves >= 0 && money != saves) {
            ADD_FAILURE() << "profiles of different saves in one file: " << saves << " and " << money;
        }
        saves = money;
    }
    return saves;
}

TEST_F(PlayersCrashTest, AKilledSaveLeavesAWholeFileThatReadsBack) {
    manager.markPlayersRead();
    manager.setNotice([](const std::string& text) { ADD_FAILURE() << "told the player: " << text; });
    gcPlayer templatePlayer(clock);
    templatePlayer.setItem("life", 5);
    JCPropertyMap level;
    level.setBool("is_open", true);
    level.setInt("stars", 2);
    level.setFloat("time", 33.5f);
    for (std::int32_t i = 0; i < kLevels; ++i) {
        templatePlayer.setLevelProgress("pack01.level" + std::to_string(i), level);
    }
    for (std::int32_t i = 0; i < kProfiles; ++i) {
        createPlayer(manager, templatePlayer, L"player " + std::to_wstring(i));
    }
    ASSERT_EQ(manager.save(folder), "");

    JCPlayerManager reader;
    reader.setNotice([](const std::string& text) { ADD_FAILURE() << "told the player: " << text; });
    std::int32_t savesBefore = 0;
    std::int32_t roundsThatSaved = 0;
    const auto saveForever = [&reader, this](const test::WriteDone& saved) {
        for (;;) {
            for (const auto& player : reader.players()) {
                static_cast<gcPlayer&>(*player).addStatistic("money", 1);
            }
            if (!reader.save(folder).empty()) {
                return;  // a failed save ends the child: the test sees it
            }
            saved();
        }
    };

    // The child is killed anywhere from before its first save to inside its second.
    const auto oneSave = test::timeOf([&] { ASSERT_EQ(manager.save(folder), ""); });
    test::KillSchedule schedule;
    schedule.rounds = 250;
    schedule.longestDelay = std::max(oneSave * 3 / 2, std::chrono::microseconds(2000));

    // The profiles as the game reads them back: what the next child goes on saving.
    const auto readBack = [&] {
        reader.clear();
        std::string message;
        ASSERT_TRUE(loadPlayers(reader, folder, clock, &message)) << message;
        ASSERT_EQ(reader.size(), static_cast<std::size_t>(kProfiles));
    };

    test::killWhileWriting(
        schedule,
        [&](std::int32_t round) {
            if (round == 0) {
                readBack();
            }
            savesBefore = savesOf(reader);
        },
        saveForever,
        [&](std::int32_t) {
            JCPlayersFile file;
            inspectPlayersFile(playersPath(), file);
            if (file.state == JCPlayersFileState::missing) {
                inspectPlayersFile(folder + "players.xml.bak", file);
            }
            ASSERT_EQ(file.state, JCPlayersFileState::good) << file.reason;
            JCPlayersFile backup;
            inspectPlayersFile(folder + "players.xml.bak", backup);
            ASSERT_EQ(backup.state, JCPlayersFileState::good) << backup.reason;

            readBack();
            const std::int32_t saves = savesOf(reader);
            EXPECT_GE(saves, savesBefore);
            if (saves > savesBefore) {
                ++roundsThatSaved;
            }
        });
    // Kills landed after saves too, not only before the first one.
    EXPECT_GT(roundsThatSaved, 0);
}

}  // namespace
