// The application context over small Resources folders made in a temporary folder: start-up and
// shut-down, the edition merge, the order of the data/share groups, the saved settings, the save
// folder, the window mode with the side-bar layout and drawing, and the volume helpers.

#include "game/app/app_context.h"

#include "engine/core/engine.h"
#include "engine/graphics/sprite.h"
#include "engine/os/files.h"
#include "engine/os/image.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "game/app/game_profile.h"
#include "support/built_resources.h"
#include "support/disk_full.h"
#include "support/fake_engine_platform.h"
#include "support/killed_writer.h"
#include "support/recording_gpu_device.h"
#include "support/repository_scope.h"
#include "support/scoped_env.h"
#include "support/test_images.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;

// No game object is made while the guard lives.
class NoGameHooks {
public:
    // The hooks are one process-wide pair, so the constructor keeps the current pair and empties
    // it, and the destructor puts it back for the tests that follow.
    NoGameHooks() : saved_(gcAppContext::gameHooks()) { gcAppContext::gameHooks() = {}; }
    ~NoGameHooks() { gcAppContext::gameHooks() = saved_; }

private:
    gcAppContext::GameHooks saved_;
};

// Reads the whole file byte for byte; a file that cannot be opened gives an empty string.
std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// entry wraps params in an edition element, and param makes one key/value element. These are the
// shapes that game.xml, editions.xml and gameplay.xml take in these tests.
std::string entry(const std::string& params) { return "<edition>" + params + "</edition>"; }
std::string param(const std::string& key, const std::string& value) {
    return "<param key=\"" + key + "\" value=\"" + value + "\"/>";
}

// A strings table of one row, mapping window_title to Fixture; the start-up test reads that value
// back through the services.
constexpr const char* kStrings =
    "<?xml version=\"1.0\"?><Workbook><Worksheet><Table>"
    "<Row><Cell><Data>window_title</Data></Cell><Cell><Data>Fixture</Data></Cell></Row>"
    "</Table></Worksheet></Workbook>";
// Names the two side-bar images, each as a folder and a file name split by a space, with the
// upper-left hot spot; SetUp writes both PNGs.
constexpr const char* kDataXml =
    "<data><ear>"
    "<ear_tile><FILE>data/share/image ear_tile.png</FILE><HOT_SPOT>HS_UL</HOT_SPOT></ear_tile>"
    "<ear_line><FILE>data/share/image ear_line.png</FILE><HOT_SPOT>HS_UL</HOT_SPOT></ear_line>"
    "</ear></data>";

// A Resources folder in a temporary folder, made the engine's; the user's data folder beside it.
class ContextTest : public ::testing::Test {
protected:
    // The folder name joins the process id with the suite and test names, so parallel runs never
    // share a folder, and remove_all clears what an earlier killed run left. The current folder is
    // kept before usePathsOf moves into the root. XDG_DATA_HOME points the save folder into the
    // root, and the engine's desktop size is saved before it is set to 1920 x 1080.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("quelmar_context_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "Resources");
        previous_ = fs::current_path();
        test::usePathsOf(root_);
        dataHome_ = (root_ / "user-data").string();
        xdg_.emplace("XDG_DATA_HOME", dataHome_.c_str());
        savedWidth_ = QEL::gEngineCallbacks.desktopWidth;
        savedHeight_ = QEL::gEngineCallbacks.desktopHeight;
        setDesktop(1920, 1080);

        write("game.xml", "<game>" + param("edition", "full") + param("lang", "xx") + param("company", "Maker") +
                              param("product", "Game") + param("fullscreen", "false") + "</game>");
        // The full entry has no gameplay key of its own; it gets demo's through the merge, because
        // the entries are read in order until the type matches.
        write("data/share/main/other/editions.xml",
              "<editions>" + entry(param("type", "demo") + param("k", "1") + param("gameplay", kGameplay)) +
                  entry(param("type", "full") + param("platform", "pc")) + "</editions>");
        write("data/share/main/gameplay/gameplay.xml", "<gameplay>" + param("settings", "s.xml") + "</gameplay>");
        write("data/xx/strings.xml", kStrings);
        write("data/data.xml", kDataXml);
        fs::create_directories(root_ / "Resources/data/share/image");
        // The line texture is 4 x 8, and the side-bar rows below take those numbers as the line's
        // width and height.
        ASSERT_TRUE(os::writePng((root_ / "Resources/data/share/image/ear_tile.png").string(), test::filledImage(64, 64, 200)));
        ASSERT_TRUE(os::writePng((root_ / "Resources/data/share/image/ear_line.png").string(), test::filledImage(4, 8, 30)));
    }

    // The context goes first, so it shuts down while the engine state and folders it used are
    // still in place. The current folder is restored before remove_all, so the process is not left
    // inside the deleted root.
    void TearDown() override {
        context_.reset();
        QEL::gEngineCallbacks.desktopWidth = savedWidth_;
        QEL::gEngineCallbacks.desktopHeight = savedHeight_;
        xdg_.reset();
        os::setCurrentFolder(previous_.string());
        fs::remove_all(root_);
    }

    // Paths are relative to the Resources folder. Missing parent folders are made first, and an
    // existing file is replaced.
    void write(const std::string& path, const std::string& text) {
        const fs::path file = root_ / "Resources" / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static void setDesktop(std::int32_t width, std::int32_t height) {
        QEL::gEngineCallbacks.desktopWidth = width;
        QEL::gEngineCallbacks.desktopHeight = height;
    }
    QEL::JC_REPOSITORY& repository() { return scope_.repository; }
    // The context is made on first use, so a test can change files in Resources before it exists;
    // after context_.reset() the next call makes a new one.
    gcAppContext& context() {
        if (context_ == nullptr) {
            context_ = std::make_unique<gcAppContext>();
        }
        return *context_;
    }
    // Lists the group names in the repository's own order, which the checks compare as a whole.
    std::vector<std::string> groupNames() {
        std::vector<std::string> names;
        for (const auto& group : repository().groups()) {
            names.push_back(group->name);
        }
        return names;
    }
    // The save folder is XDG_DATA_HOME, then the company and product that game.xml gives, ending
    // in a slash.
    std::string saveFolder() const { return dataHome_ + "/Maker/Game/"; }

    // The gameplay document given as folder and file name, the form that the edition's gameplay
    // key takes.
    static constexpr const char* kGameplay = "data/share/main/gameplay gameplay.xml";

    fs::path root_;
    fs::path previous_;
    std::string dataHome_;
    std::optional<ScopedEnv> xdg_;
    std::int32_t savedWidth_ = 0;
    std::int32_t savedHeight_ = 0;
    // Declared before the other helper members, so no game object is made while platform_, scope_
    // and context_ are built or destroyed.
    NoGameHooks noGame_;
    test::FakeEnginePlatform platform_;
    test::RepositoryScope scope_;
    std::unique_ptr<gcAppContext> context_;  // after the repository: its language gives documents back
};

// ---------------------------------------------------------------------------------- start-up

TEST_F(ContextTest, InitReadsEverythingInOrderAndShutdownGivesItAllBack) {
    gcAppContext& app = context();
    ASSERT_TRUE(app.init());
    EXPECT_TRUE(QEL::appSettings().stretch);
    EXPECT_EQ(app.config().find("edition")->text(), "full");
    EXPECT_EQ(app.edition().find("type")->text(), "full");
    EXPECT_EQ(app.gameplay().find("settings")->text(), "s.xml");
    // The full entry's platform pc gives platform code 0.
    EXPECT_EQ(app.platformCode(), 0);
    EXPECT_EQ(app.config().find("lang")->text(), "xx");
    // window_title comes from data/xx/strings.xml, the language folder that game.xml's lang names.
    EXPECT_EQ(app.services()->strings.find("window_title"), "Fixture");
    EXPECT_EQ(app.services()->language.currentLanguage(), "xx");
    // NoGameHooks is in place, so init makes no game object.
    EXPECT_EQ(app.services()->game, nullptr);
    ASSERT_NE(app.sideBarTile(), nullptr);
    ASSERT_NE(app.sideBarLine(), nullptr);
    EXPECT_EQ(app.sideBarTile()->renderState & 0x18000u, 0x18000u);  // the textures repeat
    EXPECT_EQ(app.sideBarLine()->renderState & 0x18000u, 0x18000u);
    // "data", the data/share groups deepest first, then the language folder.
    // (data/share/main holds only folders: no group of its own.)
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"data", "data/share/main/gameplay", "data/share/main/other",
                                                      "data/share/image", "data/xx"}));
    EXPECT_FALSE(repository().mainEntries().empty());
    // A 1920 x 1080 desktop is wider in shape than the 1024 x 768 picture, so the bars run left
    // and right.
    EXPECT_TRUE(app.sideBarsLeftRight());

    // shutdown releases the services, the side bars, every group and the main entries, so the
    // repository is empty again.
    app.shutdown();
    EXPECT_EQ(app.services(), nullptr);
    EXPECT_EQ(app.sideBarTile(), nullptr);
    EXPECT_TRUE(groupNames().empty());
    EXPECT_TRUE(repository().mainEntries().empty());
    app.shutdown();  // a second shut-down finds nothing to do
}

// The hooks log into statics, so the lambdas capture nothing. The create hook checks that the
// video mode was applied before it runs. The release hook checks three things: it gets the pointer
// that create returned, the side bars are already gone, and the services are still there.
TEST_F(ContextTest, InitMakesTheGameObjectLastAndShutdownHasItReleaseFirst) {
    static std::vector<std::string> calls;
    static gcAppContext* seen = nullptr;
    calls.clear();
    gcAppContext::gameHooks() = {
        [](gcAppContext& app) -> gcGame* {
            seen = &app;
            calls.push_back(app.sideBarsLeftRight() ? "create after video mode" : "create too early");
            return reinterpret_cast<gcGame*>(&calls);  // never used as a game object here
        },
        [](gcGame* game) {
            calls.push_back(game == reinterpret_cast<gcGame*>(&calls) ? "release" : "release of another");
            calls.push_back(seen->sideBarTile() == nullptr ? "after the side bars" : "before the side bars");
            calls.push_back(seen->services()->windows.strings != nullptr ? "with the services" : "without");
        }};
    gcAppContext& app = context();
    ASSERT_TRUE(app.init());
    EXPECT_EQ(seen, &app);
    EXPECT_EQ(app.services()->game, reinterpret_cast<gcGame*>(&calls));
    app.shutdown();
    EXPECT_EQ(calls, (std::vector<std::string>{"create after video mode", "release", "after the side bars",
                                               "with the services"}));
}

// An edition that no entry matches fails init, and so does a missing data.xml once the edition
// matches. context_ is reset between the two, so the second init starts from a fresh object.
TEST_F(ContextTest, InitFailsWithoutAMatchingEditionOrWithoutDataXml) {
    write("game.xml", "<game>" + param("edition", "other") + param("lang", "xx") + "</game>");
    EXPECT_FALSE(context().init());
    EXPECT_EQ(context().gameplay().find("settings")->text(), "s.xml");  // loaded all the same
    context().shutdown();
    context_.reset();

    write("game.xml", "<game>" + param("edition", "full") + param("lang", "xx") + "</game>");
    fs::remove(root_ / "Resources/data/data.xml");
    EXPECT_FALSE(context().init());
    context().shutdown();
}

TEST_F(ContextTest, MissingRequiredDocumentsEndTheProcess) {
    // The threadsafe style runs each death test in a freshly started copy of the test binary, so
    // the child does not inherit this process's state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs only in the child. It deletes one required document and starts a context, which must
    // exit with code 255 and a message naming the document. For gameplay.xml, the message names
    // the edition key that points to it.
    const auto initWithout = [&](const std::string& path) {
        fs::remove(root_ / "Resources" / path);
        gcAppContext app;
        app.init();
    };
    EXPECT_EXIT(initWithout("game.xml"), ::testing::ExitedWithCode(255), "game.xml");
    EXPECT_EXIT(initWithout("data/share/main/other/editions.xml"), ::testing::ExitedWithCode(255),
                "data/share/main/other editions.xml");
    EXPECT_EXIT(initWithout("data/share/main/gameplay/gameplay.xml"), ::testing::ExitedWithCode(255),
                "edition.gameplay");
    EXPECT_EXIT(initWithout("data/xx/strings.xml"), ::testing::ExitedWithCode(255), "strings.xml");
}

// An iPhone edition gives platform code 2 and a mobile platform. lang becomes no locale in place
// of game.xml's xx, and the strings come from the folder of that name.
TEST_F(ContextTest, MobilePlatformsUseNoLanguageFolder) {
    write("data/share/main/other/editions.xml",
          "<editions>" + entry(param("type", "full") + param("platform", "iPhone") + param("gameplay", kGameplay)) +
              "</editions>");
    write("data/no locale/strings.xml", kStrings);
    ASSERT_TRUE(context().init());
    EXPECT_EQ(context().platformCode(), 2);
    EXPECT_TRUE(context().isMobilePlatform());
    EXPECT_EQ(context().config().find("lang")->text(), "no locale");
    EXPECT_EQ(context().services()->language.currentLanguage(), "no locale");
    context().shutdown();
}

// ------------------------------------------------------------------------------------- edition

TEST_F(ContextTest, EditionEntriesMergeUntilTheTypeMatches) {
    // Each case starts over with its own repository scope and context. Asking for x stops at the
    // first entry, so only_b is never read. Asking for y reads both: y replaces x as the type, and
    // k stays 1 from the first. Asking for z reads both, matches neither and keeps the last type,
    // y. An entry without a type matches nothing, not even an empty wanted edition.
    struct Case {
        const char* name;
        std::string entries;
        const char* wanted;
        bool matched;
        const char* type;  // the map's "type" afterwards
        const char* k;     // the map's "k" afterwards
        bool readB;        // whether the entry after the first was read
    };
    const std::string a = entry(param("type", "x") + param("k", "1") + param("gameplay", kGameplay));
    const std::string b = entry(param("type", "y") + param("only_b", "2"));
    const Case cases[] = {
        {"first entry", a + b, "x", true, "x", "1", false},
        {"a later entry keeps the keys of the earlier ones", a + b, "y", true, "y", "1", true},
        {"no match", a + b, "z", false, "y", "1", true},
        {"an entry without a type never matches", entry(param("k", "3") + param("gameplay", kGameplay)), "", false,
         nullptr, "3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("data/share/main/other/editions.xml", "<editions>" + c.entries + "</editions>");
        test::RepositoryScope scope;
        gcAppContext app;
        app.registerDataFolders();
        app.config().setString("edition", c.wanted);
        EXPECT_EQ(app.loadEdition(), c.matched);
        const JCProperty* type = app.edition().find("type");
        EXPECT_EQ(type != nullptr ? type->text() : std::string("<none>"), c.type ? c.type : "<none>");
        const JCProperty* k = app.edition().find("k");
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->text(), c.k);
        EXPECT_EQ(app.edition().contains("only_b"), c.readB);
        // Each case's first entry names gameplay.xml, so the gameplay document loads whether or
        // not a type matched.
        EXPECT_EQ(app.gameplay().find("settings")->text(), "s.xml");
    }
}

// ------------------------------------------------------------------------------ data/share groups

TEST_F(ContextTest, DataShareFoldersRegisterDeepestFirstInListingOrder) {
    // Only the tree written below remains under data/share, so the listing depends on these files
    // alone.
    fs::remove_all(root_ / "Resources/data/share");
    write("data/share/top.txt", "t");
    write("data/share/c/z.xml", "<z/>");
    write("data/share/a/x.xml", "<x/>");
    write("data/share/a/dup.xml", "<from_a/>");
    write("data/share/a/b/y.xml", "<y/>");
    write("data/share/a/b/dup.xml", "<from_b/>");
    write("data/share/B2/w.xml", "<w/>");

    gcAppContext& app = context();
    app.registerDataFolders();
    // In this listing each folder gives first what its subfolders list, then its own files, then
    // the subfolders' own paths. So a/b's two files, a's two files and a/b come before the files
    // of B2 and c, then top.txt, then a, B2 and c.
    EXPECT_EQ(app.dataFolders(),
              (std::vector<std::string>{"data/share/a/b/dup.xml", "data/share/a/b/y.xml", "data/share/a/dup.xml",
                                        "data/share/a/x.xml", "data/share/a/b", "data/share/B2/w.xml",
                                        "data/share/c/z.xml", "data/share/top.txt", "data/share/a", "data/share/B2",
                                        "data/share/c"}));
    // Files are no groups; a nested folder comes before its parent, so its files win by plain name.
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"data/share/a/b", "data/share/a", "data/share/B2", "data/share/c"}));
    ASSERT_NE(repository().findByName("dup.xml"), nullptr);
    EXPECT_EQ(repository().findByName("dup.xml")->groupPath, "data/share/a/b");

    // Unregistering removes every group that these folders made.
    app.unregisterDataFolders();
    EXPECT_TRUE(groupNames().empty());
}

// ---------------------------------------------------------------------------------- save folder

TEST_F(ContextTest, TheSaveFolderIsUnderTheUsersDataFolder) {
    gcAppContext& app = context();
    app.config().setString("company", "Maker");
    app.config().setString("product", "Game");
    // With XDG_DATA_HOME set to the root's user-data folder, the save path is that folder, then
    // company, then product, with a final slash.
    EXPECT_EQ(app.savePath(), saveFolder());
    const std::string home = (root_ / "home").string();
    ScopedEnv homeEnv("HOME", home.c_str());
    {
        // A relative XDG_DATA_HOME is passed over for HOME's .local/share, and so is an unset one.
        ScopedEnv relative("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(app.savePath(), home + "/.local/share/Maker/Game/");
    }
    {
        ScopedEnv none("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(app.savePath(), home + "/.local/share/Maker/Game/");
        // Never a relative path (the working folder is the Resources folder): the account's home.
        ScopedEnv noHome("HOME", nullptr);
        EXPECT_EQ(app.savePath(), os::homeFolder() + "/.local/share/Maker/Game/");
        EXPECT_EQ(app.savePath()[0], '/');
    }
}

// A lock file in the save folder lets one context at a time use it. While another lock holds it,
// init fails, the half-written .tmp files stay, and game.xml's fullscreen true is not read. Once
// that lock is released, init takes the folder, deletes the .tmp files but keeps the .bak, and
// holds the lock until shutdown.
TEST_F(ContextTest, OneCopyAtATimeTakesTheSaveFolderAndClearsWhatInterruptedSavesLeft) {
    const std::string lock = saveFolder() + gcAppContext::kLockFile;
    const std::vector<std::string> stale = {"players.xml.4242-0.tmp", "game.xml.4242-1.tmp"};
    fs::create_directories(saveFolder());
    for (const std::string& name : stale) {
        std::ofstream(saveFolder() + name) << "<Players";
    }
    std::ofstream(saveFolder() + "players.xml.bak") << "<Players/>";
    std::ofstream(saveFolder() + "game.xml") << "<game><param key=\"fullscreen\" value=\"true\"/></game>";

    {
        os::FileLock otherCopy;
        // Taking a free lock gives held; a second taker while it is held gets taken, as secondCopy
        // shows below.
        ASSERT_EQ(otherCopy.lock(lock), os::FileLock::State::held);
        EXPECT_FALSE(context().init());
        EXPECT_TRUE(context().saveFolderInUse());
        for (const std::string& name : stale) {
            EXPECT_TRUE(fs::exists(saveFolder() + name)) << name << ": the other copy may be writing it";
        }
        EXPECT_FALSE(context().fullscreen()) << "the settings of the other copy's folder were read";
    }

    ASSERT_TRUE(context().init());
    EXPECT_FALSE(context().saveFolderInUse());
    for (const std::string& name : stale) {
        EXPECT_FALSE(fs::exists(saveFolder() + name)) << name;
    }
    EXPECT_TRUE(fs::exists(saveFolder() + "players.xml.bak"));
    os::FileLock secondCopy;
    EXPECT_EQ(secondCopy.lock(lock), os::FileLock::State::taken);
    context().shutdown();
    // After shutdown the lock is free again, so secondCopy now takes it.
    EXPECT_EQ(secondCopy.lock(lock), os::FileLock::State::held);
}

// ------------------------------------------------------------------------------- saved settings

class SettingsTest : public ContextTest {
protected:
    // Five keys with fullscreen on: the set that every save below writes.
    void SetUp() override {
        ContextTest::SetUp();
        JCPropertyMap& config = context().config();
        config.setString("product", "Game");
        config.setString("lang", "xx");
        config.setString("edition", "full");
        config.setString("company", "Maker");
        config.setBool("fullscreen", true);
    }
    std::string savedFile() const { return saveFolder() + "game.xml"; }
};

TEST_F(SettingsTest, EveryKeyIsWrittenInKeyOrderAndOnlyTheWindowModeComesBack) {
    ASSERT_TRUE(context().saveSettings());
    // No .tmp file remains beside the saved one.
    EXPECT_FALSE(fs::exists(savedFile() + ".tmp"));
    const std::string text = contents(savedFile());
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    // The file starts with an XML declaration and puts each param on its own tab-indented line.
    // The keys come in sorted order, and the bool is written as 1.
    EXPECT_NE(text.find("\n\t<param key=\"company\""), std::string::npos) << text;
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_string(text.c_str()));
    EXPECT_STREQ(saved.document_element().name(), "game");
    std::vector<std::string> written;
    for (const pugi::xml_node& p : saved.document_element().children("param")) {
        written.push_back(std::string(p.attribute("key").value()) + "=" + p.attribute("value").value());
    }
    EXPECT_EQ(written, (std::vector<std::string>{"company=Maker", "edition=full", "fullscreen=1", "lang=xx",
                                                 "product=Game"}));

    // Another run: game.xml says windowed and English; only the window mode is read back.
    gcAppContext next;
    next.config().setString("company", "Maker");
    next.config().setString("product", "Game");
    next.config().setString("lang", "en");
    next.config().setBool("fullscreen", false);
    ASSERT_TRUE(next.loadSettings());
    EXPECT_TRUE(next.fullscreen());
    EXPECT_EQ(next.config().find("lang")->text(), "en");
    EXPECT_EQ(next.config().size(), 4u);
}

TEST_F(SettingsTest, MissingOrDamagedSettingsKeepTheConfiguredWindowMode) {
    EXPECT_FALSE(context().loadSettings());  // no file
    EXPECT_TRUE(context().fullscreen());

    fs::create_directories(saveFolder());
    // An empty file, an unclosed element and text that is not XML each fail to load and leave
    // fullscreen at true.
    for (const char* damaged : {"", "<game><param key=\"fullscreen\" value=\"0\"/>", "not xml at all"}) {
        SCOPED_TRACE(damaged);
        std::ofstream(savedFile(), std::ios::binary) << damaged;
        EXPECT_FALSE(context().loadSettings());
        EXPECT_TRUE(context().fullscreen());
    }

    // A readable file without the key reads as windowed.
    std::ofstream(savedFile(), std::ios::binary) << "<game><param key=\"lang\" value=\"xx\"/></game>";
    EXPECT_TRUE(context().loadSettings());
    EXPECT_FALSE(context().fullscreen());
}

TEST_F(SettingsTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    ASSERT_TRUE(context().saveSettings());
    const std::string before = contents(savedFile());
    // The change makes the failed save differ from what is on disk, so an overwrite would show in
    // the final comparison.
    context().setFullscreen(false);
    // What the save says goes through a pipe: a full disk would cut a captured file short.
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // stderr is flushed before and after the redirect, so output buffered on either side of it
    // reaches the right place.
    std::fflush(stderr);
    const int savedStderr = ::dup(STDERR_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    {
        const test::DiskFull full;
        EXPECT_TRUE(full.ok());
        EXPECT_FALSE(context().saveSettings());
    }
    std::fflush(stderr);
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    EXPECT_NE(said.find("Settings not saved"), std::string::npos) << said;
    // The file still holds the first save, byte for byte.
    EXPECT_EQ(contents(savedFile()), before);
}

TEST_F(SettingsTest, AKilledSaveLeavesAWholeSettingsFile) {
    ASSERT_TRUE(context().saveSettings());
    // Runs in the child: it saves again and again, flipping fullscreen each time, and calls
    // saved() after each save that succeeds.
    const auto saveForever = [this](const test::WriteDone& saved) {
        for (bool fullscreen = false;; fullscreen = !fullscreen) {
            context().setFullscreen(fullscreen);
            if (!context().saveSettings()) {
                return;  // a failed save ends the child: the test sees it
            }
            saved();
        }
    };
    const auto oneSave = test::timeOf([&] { ASSERT_TRUE(context().saveSettings()); });
    test::KillSchedule schedule;
    schedule.rounds = 100;
    // The longest kill delay is one and a half saves, but never under 2000 microseconds. A save of
    // 4000 gives 6000; one of 1000 gives 1500, which is raised to 2000.
    schedule.longestDelay = std::max(oneSave * 3 / 2, std::chrono::microseconds(2000));
    test::killWhileWriting(
        schedule, [](std::int32_t) {}, saveForever,
        [&](std::int32_t) {
            // Old or new, the file is whole: every key is there and the window mode reads back.
            pugi::xml_document saved;
            ASSERT_TRUE(saved.load_file(savedFile().c_str())) << contents(savedFile());
            EXPECT_EQ(std::distance(saved.document_element().children("param").begin(),
                                    saved.document_element().children("param").end()),
                      5);
            EXPECT_TRUE(context().loadSettings());
        });
}

// ------------------------------------------------------------------------ window mode and bars

TEST_F(ContextTest, TheDesktopSizeChoosesTheWindowModeAndTheSideBars) {
    // The picture stays 1024 x 768 in every row. A desktop smaller than it in either size forces
    // full screen: 1023 x 768 and 1024 x 767 do, 1024 x 768 does not. In these rows a desktop at
    // least as wide as 4:3 gets left-right bars and a narrower one top-bottom bars, so 1023 x 768
    // and 1280 x 1024 go top and bottom.
    struct Row {
        std::int32_t width;
        std::int32_t height;
        bool forced;
        bool leftRight;
        bool topBottom;
        float tileWidth;
        float tileHeight;
        float lineWidth;
        float lineHeight;
    };
    // A line texture of 4 x 8.
    const Row rows[] = {
        {1024, 768, false, true, false, 0.0f, 768.0f, 4.0f, 768.0f},
        {1023, 768, true, false, true, 1024.0f, 0.0f, 1023.0f, 8.0f},
        {1024, 767, true, true, false, 0.0f, 768.0f, 4.0f, 768.0f},
        {1920, 1080, false, true, false, 510.0f, 768.0f, 4.0f, 768.0f},
        {1280, 1024, false, false, true, 1024.0f, 128.0f, 1280.0f, 8.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        gcAppContext app;
        app.setFullscreen(false);
        setDesktop(row.width, row.height);
        app.applyVideoMode();
        EXPECT_EQ(app.fullscreen(), row.forced);
        // The engine's settings follow the forced mode and keep the 1024 x 768 picture size.
        EXPECT_EQ(QEL::appSettings().fullScreen, row.forced);
        EXPECT_EQ(QEL::appSettings().width, 1024);
        EXPECT_EQ(QEL::appSettings().height, 768);
        EXPECT_EQ(app.sideBarsLeftRight(), row.leftRight);
        EXPECT_EQ(app.sideBarsTopBottom(), row.topBottom);

        gcSideBarGeometry g;
        ASSERT_TRUE(gcAppContext::sideBarGeometry(app.sideBarsLeftRight(), app.sideBarsTopBottom(), row.width,
                                                  row.height, 4.0f, 8.0f, g));
        EXPECT_EQ(g.tileWidth, row.tileWidth);
        EXPECT_EQ(g.tileHeight, row.tileHeight);
        EXPECT_EQ(g.lineWidth, row.lineWidth);
        EXPECT_EQ(g.lineHeight, row.lineHeight);
        if (row.leftRight) {  // outwards from the right edge, and from the left edge
            EXPECT_EQ(std::vector<float>({g.firstX, g.firstY, g.secondX, g.secondY}),
                      std::vector<float>({1024.0f, 0.0f, 0.0f, 0.0f}));
            EXPECT_EQ(g.firstAnchor, QEL::HS_UL);
            EXPECT_EQ(g.secondAnchor, QEL::HS_UR);
        } else {  // downwards from the bottom edge, upwards from the top edge
            EXPECT_EQ(std::vector<float>({g.firstX, g.firstY, g.secondX, g.secondY}),
                      std::vector<float>({0.0f, 768.0f, 0.0f, 0.0f}));
            EXPECT_EQ(g.firstAnchor, QEL::HS_UL);
            EXPECT_EQ(g.secondAnchor, QEL::HS_DL);
        }
    }

    // A desktop size that could not be read: the layout stays and nothing is drawn.
    gcAppContext app;
    // 1280 x 1024 first sets top-bottom bars, so the later 0 x 0 call has a layout to keep.
    setDesktop(1280, 1024);
    app.applyVideoMode();
    setDesktop(0, 0);
    app.applyVideoMode();
    EXPECT_TRUE(app.sideBarsTopBottom());
    EXPECT_FALSE(app.sideBarsLeftRight());
    gcSideBarGeometry g;
    // sideBarGeometry refuses a zero height, and it refuses a call with neither layout.
    EXPECT_FALSE(gcAppContext::sideBarGeometry(false, true, 0, 0, 4.0f, 8.0f, g));
    EXPECT_FALSE(gcAppContext::sideBarGeometry(true, false, 1920, 0, 4.0f, 8.0f, g));
    EXPECT_FALSE(gcAppContext::sideBarGeometry(false, false, 1920, 1080, 4.0f, 8.0f, g));
}

class SideBarDrawing : public ContextTest {
protected:
    // The renderer is started on a recording device and made the engine's. The data group is
    // loaded, so loadSideBars can find data.xml's two images.
    void SetUp() override {
        ContextTest::SetUp();
        ASSERT_EQ(renderer_.start(nullptr, 0.1f, 0.0f), 1);
        QEL::gEngineCallbacks.renderer = &renderer_;
        device_ = test::RecordingGpuDevice::last();
        context().registerDataFolders();
        repository().load("data");
        ASSERT_TRUE(context().loadSideBars());
        ASSERT_TRUE(context().sideBarLine()->hasTexture());
    }
    void TearDown() override {
        // The context is released while the renderer is still the engine's; only then is the
        // renderer cleared.
        context_.reset();
        QEL::gEngineCallbacks.renderer = nullptr;
        ContextTest::TearDown();
    }
    // The smallest and largest x and y of every vertex drawn in one frame; empty when nothing was.
    std::vector<float> drawnBounds() {
        device_->draws.clear();
        EXPECT_EQ(renderer_.beginFrame(), 1);
        context().drawSideBars();
        renderer_.endFrame();
        if (device_->draws.empty()) {
            return {};
        }
        // The bounds start far outside any vertex, so the first vertex sets all four.
        std::vector<float> bounds{1e9f, 1e9f, -1e9f, -1e9f};
        for (const auto& draw : device_->draws) {
            for (std::uint32_t i = draw.first; i < draw.first + draw.vertexCount; ++i) {
                const QEL::JS_VERTEX v = device_->vertex(i);
                bounds = {std::min(bounds[0], v.x), std::min(bounds[1], v.y), std::max(bounds[2], v.x),
                          std::max(bounds[3], v.y)};
            }
        }
        return bounds;
    }

    // Built with the recording device factory; SetUp gets the device that start made through
    // last().
    QEL::JC_RENDERER renderer_{test::RecordingGpuDevice::factory()};
    test::RecordingGpuDevice* device_ = nullptr;
};

TEST_F(SideBarDrawing, BarsFillTheMarginsOnlyInFullScreen) {
    setDesktop(1920, 1080);
    context().setFullscreen(false);
    context().applyVideoMode();
    EXPECT_TRUE(drawnBounds().empty());  // windowed: no bars

    context().setFullscreen(true);
    // The right tile ends at 1024 + 510 = 1534.
    context().applyVideoMode();
    // Tiles of 510 on both sides of the picture; the lines lie inside them.
    EXPECT_EQ(drawnBounds(), (std::vector<float>{-510.0f, 0.0f, 1534.0f, 768.0f}));

    setDesktop(1280, 1024);
    // Full screen stays on from before. The tiles reach from -128 to 768 + 128 = 896.
    context().applyVideoMode();
    // Tiles of 128 above and below; the lines run the desktop's width from the picture's left.
    EXPECT_EQ(drawnBounds(), (std::vector<float>{0.0f, -128.0f, 1280.0f, 896.0f}));

    setDesktop(0, 0);  // the desktop size could not be read
    // No applyVideoMode here: drawing alone meets the unread size and draws nothing.
    EXPECT_TRUE(drawnBounds().empty());
}

// ---------------------------------------------------------------------------------- volumes

TEST_F(ContextTest, MuteAndRestoreTheTwoGroups) {
    // muteSounds zeroes only the music and sounds groups. restoreVolumes sets them from the
    // selected player, or to 0.8 each when none is selected. Other groups keep their volume
    // throughout.
    gcAppContext& app = context();
    app.muteSounds();  // no groups yet: nothing happens
    app.restoreVolumes();

    pugi::xml_document sound;
    ASSERT_TRUE(sound.load_string("<sound><group name=\"music\"/><group name=\"sounds\"/><group name=\"other\"/></sound>"));
    app.services()->sounds.load(sound.document_element());
    JCSoundGroup* music = app.services()->sounds.find("music");
    JCSoundGroup* sounds = app.services()->sounds.find("sounds");
    JCSoundGroup* other = app.services()->sounds.find("other");
    ASSERT_TRUE(music && sounds && other);

    app.muteSounds();
    EXPECT_EQ(music->volume(), 0.0f);
    EXPECT_EQ(sounds->volume(), 0.0f);
    EXPECT_EQ(other->volume(), 1.0f);

    app.restoreVolumes();  // without a player
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
    EXPECT_FLOAT_EQ(sounds->volume(), 0.8f);

    auto player = std::make_unique<gcPlayer>();
    player->setName(L"ann");
    player->setMusicVolume(0.25f);
    player->setSoundVolume(0.5f);
    // The player is added and selected by name, so restoreVolumes reads its two volumes.
    app.services()->players.addPlayer(std::move(player));
    ASSERT_TRUE(app.services()->players.selectByName(L"ann"));
    app.muteSounds();
    app.restoreVolumes();
    EXPECT_FLOAT_EQ(music->volume(), 0.25f);
    EXPECT_FLOAT_EQ(sounds->volume(), 0.5f);
    EXPECT_EQ(other->volume(), 1.0f);

    // Windows play their click sounds through the context: an unknown sound is simply not played.
    ASSERT_TRUE(static_cast<bool>(app.services()->windows.clickSound));
    app.services()->windows.clickSound("no_such_sound");
}

// ------------------------------------------------------------------------ the shipped folder

TEST(ShippedContext, StartsFromTheBuiltResourcesFolder) {
    // Runs against the built Resources folder, with saves under a per-process temporary folder.
    // The guard, platform and repository scope are declared in the same order as ContextTest's
    // members.
    test::BuiltResources built;
    ASSERT_TRUE(built.enter("game.xml"));
    const fs::path dataHome = fs::temp_directory_path() / ("quelmar_context_shipped_" + std::to_string(getpid()));
    ScopedEnv xdg("XDG_DATA_HOME", dataHome.c_str());
    NoGameHooks noGame;
    test::FakeEnginePlatform platform;
    test::RepositoryScope scope;
    {
        // The inner block ends the context before the repository scope goes and before the save
        // folder is deleted.
        gcAppContext app;
        ASSERT_TRUE(app.init());
        EXPECT_EQ(app.services()->strings.find("window_title"), "Nonogram");
        EXPECT_EQ(app.edition().find("type")->text(), app.config().find("edition")->text());
        EXPECT_TRUE(app.sideBarTile() != nullptr && app.sideBarLine() != nullptr);
        EXPECT_NE(scope.repository.findGroup("data/share/sounds.zip"), nullptr);  // archives are groups too
        // Saving and loading both go through the per-process folder, which is deleted at the end.
        EXPECT_TRUE(app.saveSettings());
        EXPECT_TRUE(app.loadSettings());
        app.shutdown();
    }
    fs::remove_all(dataHome);
}

}  // namespace
