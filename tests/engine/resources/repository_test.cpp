#include "engine/resources/repository.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/engine_platform.h"
#include "engine/platform/renderer.h"
#include "engine/platform/sound_manager.h"
#include "engine/resources/resource_files.h"
#include "resource_fixtures.h"

namespace {

namespace fs = std::filesystem;
using QEL::JC_REPOSITORY;
using QEL::JS_RESOURCE;
using test::ResourcesTest;

class RepositoryTest : public ResourcesTest {
protected:
    JC_REPOSITORY repository;
};

// ---------------------------------------------------------------- registration and look-up

TEST_F(RepositoryTest, FindTakesGroupNamesAndPlainNames) {
    write("a.xml", "<main/>");
    write("game.xml", "<game/>");
    write("grp/b.xml", "<b/>");
    write("grp/shared.xml", "<g/>");
    write("other/a.xml", "<other/>");
    write("other/shared.xml", "<o/>");
    ASSERT_EQ(repository.load(""), 1);
    ASSERT_EQ(repository.load("grp"), 1);
    ASSERT_EQ(repository.load("other"), 1);

    const struct {
        const char* name;
        const char* group;  // of the found descriptor; null: nothing found
        const char* file;
    } cases[] = {
        {"grp b.xml", "grp", "b.xml"},
        {"grp a.xml", nullptr, nullptr},            // the group is registered: no further search
        {"nogroup a.xml", nullptr, nullptr},        // searched whole, space included
        {"a.xml", "", "a.xml"},                     // the main repository first
        {"shared.xml", "grp", "shared.xml"},        // then the groups in registration order
        {"other a.xml", "other", "a.xml"},
        {"grp b.xml extra", nullptr, nullptr},      // three pieces
        {"grp  b.xml", nullptr, nullptr},           // an empty piece makes three
        {"", nullptr, nullptr},
        {"B.XML", nullptr, nullptr},                // exact case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JS_RESOURCE* found = repository.find(c.name);
        if (c.group == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->groupPath, c.group);
            EXPECT_EQ(found->name, c.file);
        }
    }
    EXPECT_EQ(repository.findGroup("grp")->name, "grp");
    EXPECT_EQ(repository.findGroup("gr"), nullptr);
}

TEST_F(RepositoryTest, LoadMainRegistersThePlainFilesOnce) {
    test::CallCounter notify;
    QEL::gEngineCallbacks.notify = &notify.record;
    EXPECT_EQ(repository.load(nullptr), -1);
    EXPECT_EQ(repository.load(""), 0);  // no files yet
    EXPECT_EQ(notify.calls, 0);

    write("one.xml", "<a/>");
    write("data/two.xml", "<b/>");  // in a folder: not part of the main repository
    write("data/three.xml", "<c/>");
    ASSERT_EQ(repository.load("data"), 1);
    write("three.xml", "<c/>");     // known already from a group
    EXPECT_EQ(repository.load(""), 1);
    EXPECT_EQ(notify.calls, 1);
    ASSERT_EQ(repository.mainEntries().size(), 1u);
    EXPECT_EQ(repository.mainEntries().begin()->first, "one.xml");
    const JS_RESOURCE* one = repository.find("one.xml");
    EXPECT_TRUE(one->groupPath.empty());
    EXPECT_TRUE(one->password.empty());
    // Registering again keeps the descriptors.
    EXPECT_EQ(repository.load(""), 1);
    EXPECT_EQ(repository.find("one.xml"), one);
}

TEST_F(RepositoryTest, LoadGroupResults) {
    repository.setPassword("Sesame");
    write("grp/a.xml", "<a/>");
    write("grp/sub/deep.xml", "<d/>");  // sub-folders are not entries
    fs::create_directories(resources() / "empty");
    write("plain.bin", "PK but not an archive");
    ASSERT_TRUE(test::writeZip(resources() / "share" / "other", {{"z1.xml", "<z/>", "Sesame"}, {"z2.xml", "<y/>"}}));

    EXPECT_EQ(repository.load("missing"), 255);
    EXPECT_EQ(repository.load("empty"), 255);
    EXPECT_EQ(repository.load("plain.bin"), 255);
    EXPECT_EQ(repository.load("grp"), 1);
    EXPECT_EQ(repository.load("grp"), 146);  // unchanged contents
    const JS_RESOURCE* before = repository.find("grp a.xml");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->password, "Sesame");
    EXPECT_EQ(repository.find("grp deep.xml"), nullptr);

    write("grp/b.xml", "<b/>");
    EXPECT_EQ(repository.load("grp"), 1);  // a file was added: all descriptors are new
    EXPECT_EQ(repository.groups().size(), 1u);
    EXPECT_NE(repository.find("grp b.xml"), nullptr);

    // A zip group (recognised by content, no extension) lists its entries.
    EXPECT_EQ(repository.load("share/other"), 1);
    JS_RESOURCE* entry = repository.find("share/other z1.xml");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->groupPath, "share/other");
    ASSERT_NE(entry->getXml(), nullptr);  // encrypted with the password of the registration
    EXPECT_STREQ(entry->getXml()->first_child().name(), "z");
    EXPECT_STREQ(repository.find("share/other z2.xml")->getXml()->first_child().name(), "y");
}

// ---------------------------------------------------------------- getters, use counts, collection

TEST_F(RepositoryTest, XmlIsCachedUntilCollectedWithoutUsers) {
    write("doc.xml", "<root><item value='1'/></root>");
    ASSERT_EQ(repository.load(""), 1);
    JS_RESOURCE* descriptor = repository.find("doc.xml");

    pugi::xml_document* first = descriptor->getXml();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->child("root").child("item").attribute("value").as_int(), 1);
    EXPECT_EQ(descriptor->kind, JS_RESOURCE::kindXml);
    EXPECT_TRUE(descriptor->loaded);
    EXPECT_EQ(descriptor->useCount, 0);  // getters leave the count alone
    EXPECT_EQ(descriptor->getXml(), first);

    // A file changed on disk is not read again while the document is loaded.
    write("doc.xml", "<changed/>");
    EXPECT_EQ(descriptor->getXml(), first);

    // A user keeps it through a collection.
    descriptor->useCount = 1;
    EXPECT_EQ(repository.collect(), 0);
    EXPECT_EQ(descriptor->getXml(), first);
    EXPECT_FALSE(descriptor->freeData());

    // Released, it is freed and loads again on the next request.
    EXPECT_TRUE(repository.releaseXmlByHandle(first));
    EXPECT_EQ(repository.collect(), 1);
    EXPECT_FALSE(descriptor->loaded);
    EXPECT_EQ(descriptor->kind, JS_RESOURCE::kindNone);
    EXPECT_EQ(descriptor->data, nullptr);
    EXPECT_EQ(descriptor->size, 0u);
    pugi::xml_document* second = descriptor->getXml();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->child("changed"), pugi::xml_node());
}

TEST_F(RepositoryTest, MalformedOrMissingXmlGivesNull) {
    write("bad.xml", "<root><open></root>");
    write("grp/gone.xml", "<a/>");
    ASSERT_EQ(repository.load(""), 1);
    ASSERT_EQ(repository.load("grp"), 1);
    fs::remove(resources() / "grp" / "gone.xml");

    for (const char* name : {"bad.xml", "grp gone.xml"}) {
        SCOPED_TRACE(name);
        JS_RESOURCE* descriptor = repository.find(name);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->getXml(), nullptr);
        EXPECT_EQ(descriptor->data, nullptr);  // the raw bytes are gone again
        EXPECT_EQ(descriptor->kind, JS_RESOURCE::kindNone);
        EXPECT_FALSE(descriptor->loaded);
    }
}

TEST_F(RepositoryTest, AcquiredDocumentsHoldOneUseUntilGivenBack) {
    write("doc.xml", "<d/>");
    write("bad.xml", "<root><open></root>");
    ASSERT_EQ(repository.load(""), 1);

    pugi::xml_document* document = repository.acquireXml("doc.xml");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document, repository.find("doc.xml")->getXml());
    EXPECT_EQ(repository.find("doc.xml")->useCount, 1);
    repository.collect();
    EXPECT_TRUE(repository.find("doc.xml")->loaded);  // held: not freed
    EXPECT_TRUE(repository.releaseXmlByHandle(document));
    repository.collect();
    EXPECT_FALSE(repository.find("doc.xml")->loaded);

    EXPECT_EQ(repository.acquireXml("bad.xml"), nullptr);
    EXPECT_EQ(repository.find("bad.xml")->useCount, 0);  // nothing held for a failed document
    EXPECT_EQ(repository.acquireXml("missing.xml"), nullptr);
}

TEST_F(RepositoryTest, XmlFromPackedFilesAndZipEntries) {
    write("data/packed.xml", test::packLzo("<packed n='2'/>"));
    ASSERT_TRUE(test::writeZip(resources() / "arch", {{"entry.xml", "<entry n='3'/>"}}));
    ASSERT_EQ(repository.load("data"), 1);
    ASSERT_EQ(repository.load("arch"), 1);
    EXPECT_EQ(repository.find("data packed.xml")->getXml()->child("packed").attribute("n").as_int(), 2);
    EXPECT_EQ(repository.find("arch entry.xml")->getXml()->child("entry").attribute("n").as_int(), 3);
}

TEST_F(RepositoryTest, TexturesGoThroughTheRenderer) {
    write("pic.png", "not really a picture");
    ASSERT_EQ(repository.load(""), 1);
    JS_RESOURCE* descriptor = repository.find("pic.png");

    // Without a renderer there is no texture at all, and nothing is loaded.
    EXPECT_EQ(JS_RESOURCE::getTexture(descriptor), nullptr);
    EXPECT_EQ(JS_RESOURCE::getTexture(nullptr), nullptr);
    EXPECT_FALSE(descriptor->loaded);
    EXPECT_FALSE(repository.releaseTextureByHandle(nullptr));

    QEL::JC_RENDERER renderer;
    QEL::gEngineCallbacks.renderer = &renderer;
    EXPECT_EQ(JS_RESOURCE::getTexture(nullptr), renderer.defaultTexture());
    EXPECT_EQ(JS_RESOURCE::getTexture(repository.find("missing.png")), renderer.defaultTexture());

    QEL::JS_TEXTURE* texture = JS_RESOURCE::getTexture(descriptor);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(descriptor->kind, JS_RESOURCE::kindTexture);
    EXPECT_TRUE(descriptor->loaded);
    EXPECT_EQ(JS_RESOURCE::getTexture(descriptor), texture);
    // The default texture is never released through the repository.
    EXPECT_FALSE(repository.releaseTextureByHandle(renderer.defaultTexture()));
    // Data loaded as one kind are not read again as another.
    EXPECT_EQ(descriptor->getXml(), nullptr);
    EXPECT_EQ(descriptor->data, texture);

    EXPECT_EQ(repository.collect(), 1);
    EXPECT_FALSE(descriptor->loaded);
}

TEST_F(RepositoryTest, SoundsGoThroughTheSoundManager) {
    write("click.ogg", "not really a sound");
    ASSERT_EQ(repository.load(""), 1);
    JS_RESOURCE* descriptor = repository.find("click.ogg");

    EXPECT_EQ(descriptor->getSound(3, false), nullptr);  // no sound manager
    EXPECT_FALSE(descriptor->loaded);

    QEL::JC_SOUND_MANAGER manager;
    QEL::gEngineCallbacks.soundManager = &manager;
    // Bytes that are no sound: null, and the bytes are freed again.
    EXPECT_EQ(descriptor->getSound(3, false), nullptr);
    EXPECT_EQ(descriptor->data, nullptr);
    EXPECT_EQ(descriptor->kind, JS_RESOURCE::kindNone);
    EXPECT_FALSE(descriptor->loaded);
}

// ---------------------------------------------------------------- unloading and release

TEST_F(RepositoryTest, UnloadMainKeepsLoadedDescriptorsUntilCollected) {
    write("kept.xml", "<k/>");
    write("idle.xml", "<i/>");
    ASSERT_EQ(repository.load(""), 1);
    JS_RESOURCE* kept = repository.find("kept.xml");
    ASSERT_NE(kept->getXml(), nullptr);
    kept->useCount = 1;

    EXPECT_EQ(repository.unload(nullptr), true);
    EXPECT_FALSE(repository.unload(""));  // one loaded descriptor stays
    EXPECT_EQ(repository.find("idle.xml"), nullptr);
    EXPECT_EQ(repository.find("kept.xml"), kept);
    EXPECT_TRUE(kept->removePending);

    EXPECT_EQ(repository.collect(), 0);
    EXPECT_EQ(repository.find("kept.xml"), kept);
    kept->useCount = 0;
    EXPECT_EQ(repository.collect(), 1);
    EXPECT_TRUE(repository.mainEntries().empty());
    EXPECT_TRUE(repository.unloadMain());
}

TEST_F(RepositoryTest, UnloadGroup) {
    write("idle/a.xml", "<a/>");
    write("busy/a.xml", "<a/>");
    write("busy/b.xml", "<b/>");
    ASSERT_EQ(repository.load("idle"), 1);
    ASSERT_EQ(repository.load("busy"), 1);
    JS_RESOURCE* loaded = repository.find("busy b.xml");
    ASSERT_NE(loaded->getXml(), nullptr);

    EXPECT_TRUE(repository.unloadGroup("nothing"));
    EXPECT_TRUE(repository.unload("idle"));
    EXPECT_EQ(repository.findGroup("idle"), nullptr);

    // A group with a loaded descriptor stays registered; collections free its data, and its
    // descriptors load again on demand.
    EXPECT_TRUE(repository.unload("busy"));
    ASSERT_NE(repository.findGroup("busy"), nullptr);
    EXPECT_TRUE(repository.findGroup("busy")->markedForRemoval);
    EXPECT_TRUE(repository.find("busy a.xml")->removePending);
    EXPECT_EQ(repository.collect(), 2);
    EXPECT_FALSE(loaded->loaded);
    EXPECT_EQ(repository.find("busy b.xml"), loaded);
    EXPECT_NE(loaded->getXml(), nullptr);
}

TEST_F(RepositoryTest, ReleaseByHandle) {
    write("doc.xml", "<d/>");
    ASSERT_EQ(repository.load(""), 1);
    pugi::xml_document* document = repository.find("doc.xml")->getXml();
    JS_RESOURCE* descriptor = repository.findByHandle(document);
    ASSERT_EQ(descriptor, repository.find("doc.xml"));
    EXPECT_EQ(repository.findByHandle(nullptr), nullptr);

    descriptor->useCount = 2;
    EXPECT_FALSE(repository.releaseXmlByHandle(document));  // one user left
    EXPECT_TRUE(repository.releaseXmlByHandle(document));
    pugi::xml_document stranger;
    EXPECT_FALSE(repository.releaseXmlByHandle(&stranger));
}

TEST_F(RepositoryTest, ReRegistrationKeepsLoadedDataReachable) {
    write("grp/a.xml", "<a/>");
    ASSERT_EQ(repository.load("grp"), 1);
    pugi::xml_document* document = repository.find("grp a.xml")->getXml();
    repository.find("grp a.xml")->useCount = 1;

    write("grp/b.xml", "<b/>");
    ASSERT_EQ(repository.load("grp"), 1);
    JS_RESOURCE* renewed = repository.find("grp a.xml");
    EXPECT_EQ(renewed->getXml(), document);
    EXPECT_EQ(renewed->useCount, 1);
    EXPECT_EQ(repository.findByHandle(document), renewed);
    EXPECT_TRUE(repository.releaseXmlByHandle(document));
    EXPECT_EQ(repository.collect(), 2);
}

// The shell's seam holds the real repository: created at start-up in the Resources folder,
// released through slot 4's handler and deleted at shutdown.
TEST_F(RepositoryTest, ShellSeam) {
    QEL::JI_ENGINE_PLATFORM& platform = QEL::defaultEnginePlatform();
    write("doc.xml", "<d/>");
    platform.createRepository();
    JC_REPOSITORY* created = QEL::gEngineObjects.repository;
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(created->load(""), 1);
    pugi::xml_document* document = created->find("doc.xml")->getXml();
    created->find("doc.xml")->useCount = 1;

    platform.releaseResourceByHandle(reinterpret_cast<std::intptr_t>(document));
    EXPECT_EQ(created->find("doc.xml")->useCount, 0);
    platform.releaseResourceByHandle(0);
    platform.releaseResourceByHandle(reinterpret_cast<std::intptr_t>(&platform));  // unknown handle

    platform.destroyRepository();  // the document goes with it
    EXPECT_EQ(QEL::gEngineObjects.repository, nullptr);
    platform.destroyRepository();
    platform.releaseResourceByHandle(reinterpret_cast<std::intptr_t>(document));  // no repository
}

// The loader thread registers groups and loads documents while the main thread looks resources
// up and collects: the maps must never change under a reader (run under the sanitizers).
TEST_F(RepositoryTest, RegistrationAndLookUpFromTwoThreads) {
    constexpr int kGroups = 40;
    for (int g = 0; g < kGroups; ++g) {
        for (int f = 0; f < 8; ++f) {
            write("g" + std::to_string(g) + "/f" + std::to_string(f) + ".xml", "<d/>");
        }
    }
    ASSERT_EQ(repository.load(""), 0);
    std::atomic<bool> loading{true};
    std::thread loader([&] {
        for (int g = 0; g < kGroups; ++g) {
            const std::string group = "g" + std::to_string(g);
            repository.load(group.c_str());
            for (int f = 0; f < 8; ++f) {
                repository.find(group + " f" + std::to_string(f) + ".xml")->getXml();
            }
        }
        loading = false;
    });
    int found = 0;
    while (loading) {
        for (int g = 0; g < kGroups; ++g) {
            if (JS_RESOURCE* resource = repository.find("f" + std::to_string(g % 8) + ".xml")) {
                found += resource->getXml() != nullptr ? 1 : 0;
            }
        }
        repository.collect();
    }
    loader.join();
    for (int g = 0; g < kGroups; ++g) {
        EXPECT_NE(repository.find("g" + std::to_string(g) + " f7.xml"), nullptr);
    }
    EXPECT_GE(found, 0);
}

}  // namespace

namespace {

// The content build's Resources folder read through the repository: the ciphered sound archive
// and the packed level files.
TEST(ShippedResources, SoundArchiveAndPackedLevelsLoad) {
    test::BuiltResources built;
    ASSERT_TRUE(built.enter("data/share"));
    {
        JC_REPOSITORY repository;
        repository.setPassword("QuillWrenByFastolm");
        ASSERT_EQ(repository.load("data/share/sounds.zip"), 1);
        const QEL::JC_REPOSITORY_GROUP* group = repository.findGroup("data/share/sounds.zip");
        ASSERT_NE(group, nullptr);
        EXPECT_GT(group->entries.size(), 5u);
        for (const auto& [name, descriptor] : group->entries) {
            SCOPED_TRACE(name);
            ASSERT_EQ(QEL::loadResourceBytes(*descriptor), QEL::kLoadOk);
            EXPECT_EQ(std::string(static_cast<const char*>(descriptor->data), 4), "OggS");
            QEL::freeRawBytes(*descriptor);
        }
        ASSERT_EQ(repository.load("pack01"), 1);
        pugi::xml_document* level = repository.find("pack01 01_leaf.xml")->getXml();
        ASSERT_NE(level, nullptr);
        EXPECT_FALSE(level->first_child().empty());
    }
    built.leave();
}

}  // namespace
