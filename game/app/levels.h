#pragma once
// Levels and packs. A pack is one folder of puzzles directly under the Resources folder; a level
// is one puzzle file of it. Both are cards of paged grids: the pack list shows the packs, and
// every pack owns the grid of its levels. What the game remembers about them (open, locked,
// stars, best time, price, unlock condition) lives in the cards' property maps under fixed keys.
//
// A pack folder holds:
//   main/<pack card>   the pack's card (the edition's "pack_item" names the file)
//   main/pages.xml     the grid of the level cards, one child element per level
//   image/             the pack's pictures (a repository group)
//   <level files>      every regular file directly in the folder, in listing order
//   tutorial/<stem>/   the tutorial pages of the level with that stem, one file each
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/pages.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

class JCStringTable;

class JCLevel : public JCPagesItem {
public:
    // A level with the defaults and no card (index -1).
    JCLevel();
    // The card from the element with the given index; level cards are not localised, so the
    // third argument is not used. The defaults replace whatever the element's properties gave.
    JCLevel(const pugi::xml_node& element, std::int32_t index, const JCStringTable* unused);
    ~JCLevel() override;

    // -1 when nothing of that name exists (relative to the working folder). Otherwise every regular
    // file of the folder becomes a page ("folder file"); with at least one, the folder is loaded as
    // a repository group and kept as the tutorial folder. 1.
    std::int32_t loadTutorialPages(const std::string& folder);
    // Unloads the tutorial folder's group, when there is one.
    void unload() override;

    std::string tutorialFolder;              // "pack/tutorial/stem"; empty without pages
    std::vector<std::string> tutorialPages;  // resource names, in listing order
    // The level the card shows, from its "name" attribute ("pack01.05_fish": the pack folder, ".",
    // the level file's stem); empty when the card names none.
    std::string cardLevel;

private:
    void setDefaults();
};

class JCPack : public JCPagesItem {
public:
    // Group 0, no current level, no levels, the defaults.
    JCPack();
    // A pack owns its levels and its card's widget tree: it is never copied.
    JCPack(const JCPack&) = delete;
    JCPack& operator=(const JCPack&) = delete;
    // The level grid goes first, deleting the levels.
    ~JCPack() override = default;

    // Loads the pack's groups, reads its card and its level grid and gives every level card its
    // file: the file whose stem the card names, or for a card that names none the file at the
    // card's position in listing order. A card whose named file is missing is taken out of the
    // grid (told on stderr), so the other levels keep their numbers in order and stay playable. A
    // missing or malformed card or pages.xml is fatal. True.
    bool load(const std::string& folder, const JCStringTable* strings, std::int32_t group,
              const std::string& packFile);
    // Unloads every level's tutorial group, then the groups "<folder>/main", "<folder>/image" and
    // "<folder>" of a loaded pack (by the folder, whatever "name" the card gave the pack).
    void unload() override;

    // A key with a "." is "<level name>.<key>": the key of that level (the default level when no
    // level has the name). Any other key is the pack's own.
    JCProperty* property(const std::string& key) override;
    const JCProperty* propertyConst(const std::string& key) const override;

    // The first level whose "name" is the text; the default level when none is.
    JCLevel* findLevel(const std::string& name) const;
    // The first level; the default level for a pack without levels.
    JCLevel* firstLevel() const;
    // The level after the current one; the default level without a current level or after the
    // last one.
    JCLevel* nextLevel() const;
    // Levels with stars over all level cards; 0 for a pack without levels.
    float passedFraction() const;
    std::int32_t totalStars() const;
    // Levels with 3 stars.
    std::int32_t perfectLevelCount() const;
    // Below "condition_to_pass" (unsigned): false. Otherwise the pack and its first level open: true.
    bool tryOpen(std::uint32_t starTotal);

    // The level at the position, or null.
    JCLevel* levelAt(std::size_t index) const;
    std::size_t levelCount() const { return levels.items.size(); }

    std::string folder;                 // the pack's folder; empty until loaded
    std::int32_t group = 0;             // 0 normal, 1 tutorial
    JCLevel* currentLevel = nullptr;    // not owned; the level last selected
    JCPages levels;                     // its items are the levels

private:
    void setDefaults();
};

// The static default level and pack: what failed look-ups answer ("name" is "empty").
JCLevel& defaultLevel();
JCPack& defaultPack();

// Reads a pages element as JCPages::readElement does, except that a card neither the owner
// delegate nor the grid makes is a new level.
void loadPagesLayout(JCPages& pages, const pugi::xml_node& element);
// The pages document of the repository read with loadPagesLayout; missing or malformed is fatal.
void loadLevelPagesFile(JCPages& pages, const std::string& resourceName);
// The parsed document of a repository resource with one more use (give it back through the
// repository), or null when there is no such resource or it is not XML.
pugi::xml_document* acquireXmlDocument(const std::string& resourceName);
