/*
 * Builds each pack from its folder: loads the pack's repository groups, reads its card and level
 * grid, then matches every level card to a level file and stamps it with name, path, number and
 * open state. JCPack answers look-ups, including "<level>.<key>" keys, by searching its levels and
 * falling back to the shared default level. It derives its progress figures from each level's
 * "stars" property. The groups that load and loadTutorialPages take from the repository are given
 * back by the matching unload.
 */
#include "game/app/levels.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/os/files.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"

using namespace QEL;

namespace {

// The factory loadPagesLayout hands to readElement, so cards the grid does not make itself become
// levels.
JCPagesItem* makeLevel(const pugi::xml_node& element, std::int32_t index, const JCStringTable* strings) {
    return new JCLevel(element, index, strings);
}

// A card without a "stars" property counts as 0 stars.
std::int32_t starsOf(const JCPagesItem* item) {
    const JCProperty* stars = item->properties.find("stars");
    return stars != nullptr ? stars->intValue() : 0;
}

// These repository helpers do nothing while the engine has no repository.
void loadGroup(const std::string& name) {
    if (JC_REPOSITORY* repository = gEngineObjects.repository) {
        repository->load(name);
    }
}

void unloadGroup(const std::string& name) {
    if (JC_REPOSITORY* repository = gEngineObjects.repository) {
        repository->unload(name);
    }
}

void releaseDocument(pugi::xml_document* document) {
    if (JC_REPOSITORY* repository = gEngineObjects.repository) {
        repository->releaseXmlByHandle(document);
    }
}

// A required document of the repository; the fatal load error when it is missing or malformed.
pugi::xml_document* requireDocument(const std::string& resourceName) {
    pugi::xml_document* document = acquireXmlDocument(resourceName);
    if (document == nullptr) {
        fatalLoadError(resourceName);
    }
    return document;
}

}  // namespace

// ---------------------------------------------------------------- JCLevel

JCLevel::JCLevel() { setDefaults(); }

JCLevel::JCLevel(const pugi::xml_node& element, std::int32_t index, const JCStringTable*)
    : JCPagesItem(element, index, nullptr), cardLevel(element.attribute("name").value()) {
    // Runs after the base constructor has read the element, so these defaults overwrite the
    // properties it gave.
    setDefaults();
}

JCLevel::~JCLevel() = default;

void JCLevel::setDefaults() {
    properties.setName("empty");
    properties.setCString("path", "");
    properties.setBool("is_open", false);
    properties.setInt("score", 0);
    properties.setInt("stars", 0);
    properties.setUnsigned("number", 0);
    properties.setFloat("time", 9999.0f);
    properties.setInt("play_count", 0);
}

std::int32_t JCLevel::loadTutorialPages(const std::string& folder) {
    if (!os::exists(folder)) {
        return -1;
    }
    std::deque<std::string> files;
    listDirectory(folder, files, 0);
    for (const std::string& file : files) {
        tutorialPages.push_back(folder + " " + file);
    }
    if (!files.empty()) {
        loadGroup(folder);
        tutorialFolder = folder;
    }
    // 1 even when the folder is empty; the group is then neither loaded nor remembered, so unload
    // has nothing to release.
    return 1;
}

void JCLevel::unload() {
    if (!tutorialFolder.empty()) {
        unloadGroup(tutorialFolder);
    }
}

// ---------------------------------------------------------------- JCPack

JCPack::JCPack() { setDefaults(); }

void JCPack::setDefaults() {
    properties.setName("empty");
    properties.setBool("is_open", false);
    properties.setBool("is_lock", false);
    properties.setCString("inapp", "");
    properties.setUnsigned("price", 0);
    properties.setInt("condition_to_pass", 0);
    properties.setUnsigned("number", 0);
}

bool JCPack::load(const std::string& packFolder, const JCStringTable* strings, std::int32_t packGroup,
                  const std::string& packFile) {
    // The folder names the pack's groups and its levels; the card may give the pack another name.
    folder = packFolder;
    group = packGroup;
    // The groups are loaded before the card is read, because the card and pages.xml are resources
    // of the "<folder>/main" group.
    loadGroup(folder);
    loadGroup(folder + "/main");
    loadGroup(folder + "/image");
    properties.setName(folder);

    const std::string cardName = folder + "/main " + packFile;
    pugi::xml_document* card = requireDocument(cardName);
    JCPagesItem::load(card->document_element(), strings);
    releaseDocument(card);

    loadLevelPagesFile(levels, folder + "/main pages.xml");

    std::deque<std::string> files;
    listDirectory(folder, files, 0);
    // The stem is everything before the first dot: "05_fish.xml" gives "05_fish".
    const auto stemOf = [](const std::string& file) { return file.substr(0, file.find('.')); };
    // The file of the card at `position`, or null.
    const auto fileOf = [&](const JCPagesItem* card, std::size_t position) -> const std::string* {
        const auto* level = dynamic_cast<const JCLevel*>(card);
        if (level == nullptr || level->cardLevel.empty()) {
            // An unnamed card takes the file at its own position, counted over all cards,
            // including ones named elsewhere or removed later.
            return position < files.size() ? &files[position] : nullptr;
        }
        const auto named = std::find_if(files.begin(), files.end(), [&](const std::string& file) {
            // Example: folder "pack01" and file "05_fish.xml" give "pack01.05_fish", which matches
            // a card named so.
            return folder + "." + stemOf(file) == level->cardLevel;
        });
        return named != files.end() ? &*named : nullptr;
    };
    std::vector<JCPagesItem*> missing;
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < levels.items.size(); ++i) {
        JCPagesItem* card = levels.items[i];
        const std::string* file = fileOf(card, i);
        // An unnamed card with no file at its position stays in the grid with its defaults (number
        // 0); only named cards whose file is missing are removed.
        if (file == nullptr) {
            if (const auto* level = dynamic_cast<const JCLevel*>(card); level != nullptr && !level->cardLevel.empty()) {
                std::fprintf(stderr, "Levels: the file of the level \"%s\" is missing from %s\n",
                             level->cardLevel.c_str(), folder.c_str());
                missing.push_back(card);
            }
            continue;
        }
        const std::string stem = stemOf(*file);
        card->properties.setName(folder + "." + stem);
        card->properties.setString("path", folder + " " + *file);
        // Numbers count only cards that got a file, from 1: with cards A, B (file missing) and C,
        // A gets 1 and C gets 2.
        card->properties.setUnsigned("number", ++number);
        // Every level of a non-zero group opens at once; levels of group 0 start closed.
        card->properties.setBool("is_open", group != 0);
        if (auto* level = dynamic_cast<JCLevel*>(card)) {
            level->loadTutorialPages(folder + "/tutorial/" + stem);
        }
    }
    // Removal waits until the loop ends so the positions fileOf uses stay fixed; the pack owns the
    // cards, so they are deleted.
    for (JCPagesItem* card : missing) {
        levels.removeItem(card);
        delete card;
    }
    levels.updatePageCount();
    return true;
}

void JCPack::unload() {
    for (JCPagesItem* item : levels.items) {
        item->unload();
    }
    if (folder.empty()) {
        return;  // never loaded: no groups of its own (and the empty name is the main repository)
    }
    unloadGroup(folder + "/main");
    unloadGroup(folder + "/image");
    unloadGroup(folder);
}

JCProperty* JCPack::property(const std::string& key) {
    return const_cast<JCProperty*>(propertyConst(key));
}

const JCProperty* JCPack::propertyConst(const std::string& key) const {
    // Level names hold a "." themselves ("pack01.03_fish"): the key is what follows the last one.
    const std::size_t dot = key.rfind('.');
    if (dot == std::string::npos) {
        return properties.find(key);
    }
    return findLevel(key.substr(0, dot))->properties.find(key.substr(dot + 1));
}

JCLevel* JCPack::levelAt(std::size_t index) const {
    return index < levels.items.size() ? dynamic_cast<JCLevel*>(levels.items[index]) : nullptr;
}

JCLevel* JCPack::findLevel(const std::string& name) const {
    for (JCPagesItem* item : levels.items) {
        const JCProperty* levelName = item->properties.find("name");
        if (levelName != nullptr && levelName->text() == name) {
            if (auto* level = dynamic_cast<JCLevel*>(item)) {
                return level;
            }
        }
    }
    return &defaultLevel();
}

JCLevel* JCPack::firstLevel() const {
    JCLevel* level = levelAt(0);
    return level != nullptr ? level : &defaultLevel();
}

JCLevel* JCPack::nextLevel() const {
    if (currentLevel == nullptr) {
        return &defaultLevel();
    }
    const JCProperty* number = currentLevel->properties.find("number");
    // Numbers start at 1, so a level's number is the index of the card after it: number 3 gives
    // index 3, the fourth card.
    JCLevel* level = number != nullptr ? levelAt(number->unsignedValue()) : nullptr;
    return level != nullptr ? level : &defaultLevel();
}

float JCPack::passedFraction() const {
    if (levels.items.empty()) {
        return 0.0f;
    }
    std::int32_t passed = 0;
    for (const JCPagesItem* item : levels.items) {
        if (starsOf(item) != 0) {
            ++passed;
        }
    }
    // Example: 3 of 4 levels with any stars gives 0.75.
    return static_cast<float>(passed) / static_cast<float>(levels.items.size());
}

std::int32_t JCPack::totalStars() const {
    std::int32_t total = 0;
    for (const JCPagesItem* item : levels.items) {
        total += starsOf(item);
    }
    return total;
}

std::int32_t JCPack::perfectLevelCount() const {
    std::int32_t count = 0;
    for (const JCPagesItem* item : levels.items) {
        if (starsOf(item) == 3) {
            ++count;
        }
    }
    return count;
}

bool JCPack::tryOpen(std::uint32_t starTotal) {
    const JCProperty* condition = properties.find("condition_to_pass");
    // A pack without "condition_to_pass" always opens. Example: condition 10 with a star total of
    // 9 gives false.
    if (condition != nullptr && starTotal < condition->unsignedValue()) {
        return false;
    }
    properties.setBool("is_open", true);
    // A pack without levels opens alone; the shared default level is never changed.
    if (JCLevel* first = levelAt(0)) {
        first->properties.setBool("is_open", true);
    }
    return true;
}

// ---------------------------------------------------------------- defaults and helpers

JCLevel& defaultLevel() {
    // Function-local statics, built on first use and shared by every caller.
    static JCLevel level;
    return level;
}

JCPack& defaultPack() {
    static JCPack pack;
    return pack;
}

void loadPagesLayout(JCPages& pages, const pugi::xml_node& element) {
    pages.readElement(element, nullptr, &makeLevel);
}

void loadLevelPagesFile(JCPages& pages, const std::string& resourceName) {
    pugi::xml_document* document = requireDocument(resourceName);
    loadPagesLayout(pages, document->document_element());
    releaseDocument(document);
}

pugi::xml_document* acquireXmlDocument(const std::string& resourceName) {
    JC_REPOSITORY* repository = gEngineObjects.repository;
    // Null as well when the engine has no repository.
    return repository != nullptr ? repository->acquireXml(resourceName) : nullptr;
}
