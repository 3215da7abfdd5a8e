// The language manager against a real repository over a temporary Resources folder, and the
// shipped strings.xml of the build.

#include "engine/core/engine.h"
#include "engine/os/files.h"
#include "engine/resources/localization.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "engine/resources/string_table.h"
#include "resource_fixtures.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// One row with the key window_title in its first cell and the given title in the second, the shape
// JCStringTable reads from Table/Row.
std::string stringsXml(const std::string& title) {
    return "<?xml version=\"1.0\"?><Workbook><Worksheet><Table><Row><Cell><Data>window_title</Data></Cell>"
           "<Cell><Data>" + title + "</Data></Cell></Row></Table></Worksheet></Workbook>";
}

// A temporary Resources folder (the working directory) with a real repository.
class Languages : public test::ResourcesTest {
protected:
    void SetUp() override {
        test::ResourcesTest::SetUp();
        fs::create_directories(resources() / "data");
        // The manager works on this repository; TearDown unloads the manager before the pointer is
        // cleared.
        QEL::gEngineObjects.repository = &repository;
    }
    void TearDown() override {
        // Unloading first lets the manager give its document back while the repository is still
        // registered.
        manager.unload();
        QEL::gEngineObjects.repository = nullptr;
        test::ResourcesTest::TearDown();
    }

    // Languages sit in data/<code>; a missing language falls to de, then to en.
    void start() {
        manager.setBasePath("data/");
        manager.setDefaultLanguage("de");
        manager.setFallbackLanguage("en");
    }
    // "(none)" stands for a null document, so a failed select still compares as text.
    std::string title(pugi::xml_document* document) {
        if (document == nullptr) return "(none)";
        JCStringTable table;
        table.load(document->child("Workbook").child("Worksheet").child("Table").child("Row"));
        return table.find("window_title");
    }

    QEL::JC_REPOSITORY repository;
    JCLocalization manager;
};

TEST_F(Languages, MissingFoldersFallBackToTheDefaultThenTheFallback) {
    write("data/en/strings.xml", stringsXml("English"));
    write("data/de/strings.xml", stringsXml("Deutsch"));
    start();

    // fr has no folder, so the default de is taken and its group gets registered.
    EXPECT_EQ(title(manager.select("fr")), "Deutsch");
    EXPECT_EQ(manager.currentLanguage(), "de");
    ASSERT_NE(repository.findGroup("data/de"), nullptr);

    manager.setDefaultLanguage("xx");
    // xx has no folder either, so the select falls through to en and the de group is dropped.
    EXPECT_EQ(title(manager.select("fr")), "English");  // "de" was given up on the way
    EXPECT_EQ(manager.currentLanguage(), "en");
    EXPECT_EQ(repository.findGroup("data/de"), nullptr);
    EXPECT_NE(repository.findGroup("data/en"), nullptr);

    EXPECT_EQ(title(manager.select("de")), "Deutsch");  // an existing folder is taken as asked
    EXPECT_EQ(title(manager.select("")), "English");    // the empty text is the default, then the fallback

    manager.setFallbackLanguage("yy");
    // With the fallback yy missing too, the select answers null, the current language is empty and
    // no group stays registered.
    EXPECT_EQ(manager.select("fr"), nullptr);  // no folder and no strings.xml anywhere: null, no crash
    EXPECT_EQ(manager.currentLanguage(), "");
    EXPECT_TRUE(repository.groups().empty());
}

TEST_F(Languages, SelectingAgainKeepsTheHeldDocumentAndUnloadGivesItBack) {
    write("data/en/strings.xml", stringsXml("English"));
    start();
    manager.setDefaultLanguage("en");
    pugi::xml_document* document = manager.select("en");
    ASSERT_NE(document, nullptr);
    QEL::JS_RESOURCE* resource = repository.find("data/en strings.xml");
    ASSERT_NE(resource, nullptr);
    // Its one user is the manager.
    EXPECT_EQ(resource->useCount, 1);

    EXPECT_EQ(manager.select("en"), document);
    EXPECT_EQ(manager.select(""), document);  // the default is the current language
    // Neither repeated select added a user.
    EXPECT_EQ(resource->useCount, 1);

    manager.unload();
    EXPECT_EQ(manager.currentLanguage(), "");
    EXPECT_EQ(manager.document(), nullptr);
    // unload gave the document back, the collection freed it and the group was removed.
    EXPECT_EQ(repository.findGroup("data/en"), nullptr);  // collected, then the group went away
    manager.unload();                                     // nothing to do
}

TEST_F(Languages, AnEarlierStringsXmlShadowsTheLanguageOne) {
    write("strings.xml", stringsXml("Main"));
    write("data/en/strings.xml", stringsXml("English"));
    start();
    // The root group "" is registered before any language group.
    ASSERT_EQ(repository.load(""), 1);
    // The root's strings.xml is found before data/en's, though the current language is still
    // recorded as en.
    EXPECT_EQ(title(manager.select("en")), "Main");
    EXPECT_EQ(manager.currentLanguage(), "en");
    manager.unload();
    // The main repository's copy was given back too.
    EXPECT_EQ(repository.find("strings.xml")->useCount, 0);
}

TEST_F(Languages, AGroupRegisteredEarlierShadowsTheLanguageToo) {
    write("data/share/main/strings.xml", stringsXml("Shared"));
    write("data/en/strings.xml", stringsXml("English"));
    start();
    ASSERT_EQ(repository.load("data/share/main"), 1);
    // A group registered before the language group wins in the same way: its copy has the one user
    // and data/en's has none.
    EXPECT_EQ(title(manager.select("en")), "Shared");
    EXPECT_EQ(repository.find("data/share/main strings.xml")->useCount, 1);
    EXPECT_EQ(repository.find("data/en strings.xml")->useCount, 0);
}

TEST_F(Languages, MalformedStringsAndTheNoLocaleFolder) {
    EXPECT_EQ(noLocaleString(), "no locale");
    write("data/no locale/strings.xml", "<Workbook><Worksheet>");
    start();
    // The cut-off XML does not parse, so select answers null, yet the language is recorded and its
    // group stays until unload.
    EXPECT_EQ(manager.select(noLocaleString()), nullptr);
    EXPECT_EQ(manager.currentLanguage(), "no locale");
    EXPECT_NE(repository.findGroup("data/no locale"), nullptr);
    manager.unload();
    EXPECT_EQ(repository.findGroup("data/no locale"), nullptr);
}

// The strings the build ships for its language.
TEST(ShippedStrings, TheBuiltLanguageFolderHoldsTheWindowTitle) {
    test::BuiltResources built;
    ASSERT_TRUE(built.enter("data/en/strings.xml"));
    QEL::JC_REPOSITORY repository;
    QEL::gEngineObjects.repository = &repository;
    {
        JCLocalization manager;
        manager.setBasePath("data/");
        manager.setDefaultLanguage("en");
        // Default and fallback are both en, so the empty select resolves to en.
        manager.setFallbackLanguage("en");
        pugi::xml_document* document = manager.select("");
        ASSERT_NE(document, nullptr);
        JCStringTable table;
        table.load(document->child("Workbook").child("Worksheet").child("Table").child("Row"));
        EXPECT_GT(table.rowCount(), 1);
        // The looked-up title must differ from its own key.
        EXPECT_NE(table.find("window_title"), "window_title");
        EXPECT_FALSE(table.getWide("window_title").empty());
    }
    // The manager in the scope above is destroyed by now, so no object is left using the
    // repository.
    QEL::gEngineObjects.repository = nullptr;
    built.leave();
}

}  // namespace
