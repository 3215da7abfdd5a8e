// The game's own sound.xml, as the build ships it in the Resources folder.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/sound_groups.h"
#include "support/built_resources.h"

namespace {

TEST(SoundShipped, TheGroupsOfTheShippedSoundXml) {
    // Fails here, with a clear message, when the build has not shipped the file, rather than later
    // in the parser.
    ASSERT_TRUE(test::BuiltResources::has("data/share/main/other/sound.xml"));
    const std::string path = (test::buildFolder() / "Resources" / "data/share/main/other/sound.xml").string();
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(path.c_str()));
    JCSoundGroups groups;
    ASSERT_EQ(groups.load(document.child("sound")), 1);
    // The shipped file has exactly two groups: "sounds" and "music".
    EXPECT_EQ(groups.groups().size(), 2u);

    JCSoundGroup* effects = groups.find("sounds");
    ASSERT_NE(effects, nullptr);
    for (const char* name : {"fulltileclick", "emptytileclick", "errorclick", "levelwin", "levelloose", "levelshow",
                             "hint", "hint_use"}) {
        const JCSoundEntry* entry = effects->find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_TRUE(entry->streamed) << name << ": effects are decoded whole";
        // An effect's path is the zip group, a space and the name with .ogg; for example, levelwin
        // gives "data/share/sounds.zip levelwin.ogg".
        EXPECT_EQ(entry->path, std::string("data/share/sounds.zip ") + name + ".ogg");
    }

    JCSoundGroup* music = groups.find("music");
    ASSERT_NE(music, nullptr);
    ASSERT_GE(music->entries().size(), 2u);
    for (const auto& [name, entry] : music->entries()) {
        EXPECT_FALSE(entry->streamed) << name << ": music is streamed";
        // rfind starting at position 0 answers 0 only when the path begins with the music group
        // prefix.
        EXPECT_EQ(entry->path.rfind("data/share/music ", 0), 0u) << entry->path;
    }
    // No sounds were acquired, so the playlist can only set its current entry: the first one in
    // entries().
    EXPECT_EQ(music->startPlaylist(), 1);  // without sounds it only takes its first entry
    EXPECT_EQ(music->currentEntry()->name, music->entries().begin()->first);
}

}  // namespace
