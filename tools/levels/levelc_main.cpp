// levelc: compiles one pack folder of text grids into the game's pack folder.
//
//   levelc --board board.xml --pack-card pack_card.xml --pages pages.xml --level-card level_card.xml
//          [--tutorial-step step.xml] [--pictures <Resources/packNN/image>] --strings names.txt
//          --out <Resources/packNN> <source folder>
//
// The source folder holds pack.txt ("title = ..." and the pack's properties, one "key = value"
// a line) and one <stem>.txt grid per level; sorted file names give the playing order. A folder
// tutorial/<stem>/ beside them holds the steps of that level's tutorial, one <step>.txt each,
// compiled with the step template into tutorial/<stem>/<step>.xml; their texts go with the names.
// With --pictures, every level's small picture for its card is written there as <stem>.png.

#include "tools/common/files.h"
#include "tools/levels/level_compiler.h"
#include "tools/levels/level_picture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The side of the square a level's card picture fills, in pixels.
constexpr int kCardPicture = 88;

struct Options {
    fs::path board, packCard, pages, levelCard, tutorialStep, pictures, strings, out, source;
};

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    const std::map<std::string, fs::path Options::*> named = {
        {"--board", &Options::board},         {"--pack-card", &Options::packCard},
        {"--pages", &Options::pages},         {"--level-card", &Options::levelCard},
        {"--strings", &Options::strings},     {"--out", &Options::out},
        {"--tutorial-step", &Options::tutorialStep}, {"--pictures", &Options::pictures},
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto option = named.find(arguments[i]);
        if (option != named.end() && i + 1 < arguments.size()) {
            options.*(option->second) = arguments[++i];
        } else if (options.source.empty() && arguments[i].rfind("--", 0) != 0) {
            options.source = arguments[i];
        } else {
            throw tools::ToolError("unexpected argument " + arguments[i]);
        }
    }
    for (const fs::path* required : {&options.board, &options.packCard, &options.pages, &options.levelCard,
                                     &options.strings, &options.out, &options.source}) {
        if (required->empty()) {
            throw tools::ToolError("usage: levelc --board F --pack-card F --pages F --level-card F "
                                   "[--tutorial-step F] [--pictures DIR] --strings F --out DIR SOURCE_DIR");
        }
    }
    return options;
}

std::vector<fs::path> sortedEntries(const fs::path& folder, bool directories) {
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (directories ? entry.is_directory()
                        : entry.is_regular_file() && entry.path().extension() == ".txt") {
            entries.push_back(entry.path());
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The tutorial pages of the pack's levels: window files under <out>/tutorial/<stem>/, named in
// playing order, and their note texts as "key = text" lines for strings.xml.
std::string compileTutorials(const Options& options, const std::string& pack,
                             const std::map<std::string, tools::PictureGrid>& grids) {
    const fs::path source = options.source / "tutorial";
    if (!fs::is_directory(source)) return {};
    if (options.tutorialStep.empty()) throw tools::ToolError("the pack has tutorials: give --tutorial-step");
    const std::string stepTemplate = tools::readFile(options.tutorialStep);
    std::string names;
    for (const fs::path& folder : sortedEntries(source, true)) {
        const std::string stem = folder.filename().string();
        const auto grid = grids.find(stem);
        if (grid == grids.end()) throw tools::ToolError("tutorial/" + stem + ": no level of that name");
        const std::vector<fs::path> steps = sortedEntries(folder, false);
        if (steps.empty()) throw tools::ToolError("tutorial/" + stem + ": no step");
        for (const fs::path& path : steps) {
            const tools::TutorialStep step =
                tools::parseTutorialStep(tools::readFile(path), path.stem().string(), grid->second);
            const std::string window = pack + "." + stem + "." + step.name;
            const std::string textKey = window + ".text";
            tools::writeFile(options.out / "tutorial" / stem / (step.name + ".xml"),
                             tools::tutorialStepXml(step, window, textKey, stepTemplate));
            names += textKey + " = " + step.text + "\n";
        }
    }
    return names;
}

int compilePack(const std::vector<std::string>& arguments) {
    const Options options = parseOptions(arguments);
    const std::string pack = options.out.filename().string();
    if (pack.find_first_of(" .") != std::string::npos) {
        throw tools::ToolError("pack folder \"" + pack + "\" must hold no space and no \".\"");
    }
    const tools::BoardLayout layout = tools::parseBoardLayout(tools::readFile(options.board));

    // pack.txt: the title goes to strings.xml, everything else becomes a pack property.
    std::string title;
    std::string properties;
    const std::string packSource = tools::readFile(options.source / "pack.txt");
    tools::forEachSourceLine(packSource, [&](int lineNumber, std::string_view line) {
        std::string key, value;
        if (!tools::splitKeyValue(line, key, value)) {
            throw tools::ToolError("pack.txt:" + std::to_string(lineNumber) + ": expected \"key = value\"");
        }
        if (key == "title") {
            title = value;
        } else {
            properties += "    <param key=\"" + tools::escapeXml(key) + "\" value=\"" +
                          tools::escapeXml(value) + "\"/>\n";
        }
    });
    if (title.empty()) throw tools::ToolError("pack.txt: no title");

    std::vector<fs::path> sources = sortedEntries(options.source, false);
    sources.erase(std::remove(sources.begin(), sources.end(), options.source / "pack.txt"), sources.end());
    if (sources.empty()) throw tools::ToolError("no level in " + options.source.string());

    std::string names = pack + " = " + title + "\n";
    std::string cards;
    const std::string cardTemplate = tools::readFile(options.levelCard);
    int number = 0;
    std::map<std::string, tools::PictureGrid> grids;
    for (const fs::path& path : sources) {
        const std::string stem = path.stem().string();
        if (stem.find_first_of(" .") != std::string::npos) {
            throw tools::ToolError(path.filename().string() + ": level names hold no space and no \".\"");
        }
        const tools::LevelSource level = tools::parseLevelSource(tools::readFile(path), stem);
        tools::checkLevel(level, layout);
        tools::writeFile(options.out / (stem + ".xml"), tools::levelXml(level, layout));
        grids[stem] = level.grid;
        const std::string id = pack + "." + stem;
        names += id + " = " + level.title + "\n";
        if (!options.pictures.empty()) {
            tools::writePng(options.pictures / (stem + ".png"), tools::levelPicture(level.grid, kCardPicture));
        }
        cards += tools::fillTemplate(cardTemplate, {{"number", std::to_string(++number)},
                                                    {"index", std::to_string(number - 1)},
                                                    {"level", tools::escapeXml(id)},
                                                    {"picture", tools::escapeXml(pack + "/image " + stem + ".png")},
                                                    {"size", tools::levelSizeText(level.grid)}});
    }

    tools::writeFile(options.out / "main" / "pack.xml",
                     tools::fillTemplate(tools::readFile(options.packCard),
                                         {{"pack", tools::escapeXml(pack)}, {"properties", properties}}));
    tools::writeFile(options.out / "main" / "pages.xml",
                     tools::fillTemplate(tools::readFile(options.pages), {{"cards", cards}}));
    names += compileTutorials(options, pack, grids);
    tools::writeFile(options.strings, names);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool("levelc", &compilePack, argc, argv); }
