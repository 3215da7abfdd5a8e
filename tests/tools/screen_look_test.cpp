// Checks the look the built windows and pictures give the player: vermilion marks the default
// button alone (no button turns vermilion under the pointer, the current page dot is ink), every
// confirmation has a title and one default button (no, where yes destroys something), the text
// drawn into pictures is readable, and the trophy cards and announcement keep their pictures and
// buttons clear of what surrounds them.

#include "support/built_resources.h"
#include "tools/common/files.h"
#include "tools/common/png.h"
#include "tools/packer/packing.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path resources() { return test::buildFolder() / "Resources"; }

fs::path sources() {
    const char* folder = std::getenv("QUELMAR_SOURCE_DIR");
    return folder != nullptr ? fs::path(folder) : fs::path("..");
}

// A resource name ("data/share/image/ui button.png") as a file of the built Resources folder.
fs::path builtFile(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '/');
    return resources() / name;
}

std::string load(const fs::path& path) {
    const std::string bytes = tools::readFile(path);
    return bytes.rfind("qellzo", 0) == 0 ? tools::unpackLzo(bytes) : bytes;
}

// Calls `visit` for every element of every built XML document.
void eachElement(const std::function<void(const fs::path&, const pugi::xml_node&)>& visit) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(resources())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        const std::string bytes = load(entry.path());
        pugi::xml_document document;
        if (!document.load_buffer(bytes.data(), bytes.size())) continue;
        for (const pugi::xpath_node& node : document.select_nodes("//*")) {
            visit(entry.path(), node.node());
        }
    }
}

pugi::xml_document window(const std::string& file) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file((resources() / "data/share/main/windows" / file).c_str())) << file;
    return document;
}

// Seal red and its darker shades, as opposed to ink, paper, gold and grey.
bool vermilion(const std::uint8_t* p) { return p[3] > 128 && p[0] > 140 && p[0] - p[1] > 80 && p[0] - p[2] > 90; }

int vermilionPixels(const tools::Image& image, int x0, int x1) {
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = x0; x < x1; ++x) count += vermilion(image.at(x, y)) ? 1 : 0;
    }
    return count;
}

// The lowest row of the picture (or of one of its frames) with an opaque pixel in its middle
// column: the visible bottom edge.
int bottomEdge(const tools::Image& image, int frameWidth) {
    const int x = frameWidth / 2;
    for (int y = image.height - 1; y >= 0; --y) {
        if (image.at(x, y)[3] > 200) return y;
    }
    return -1;
}

struct Point {
    float x = 0, y = 0;
};

Point pointOf(const pugi::xml_node& node) {
    Point point;
    std::istringstream(node.attribute("POSITION").value()) >> point.x >> point.y;
    return point;
}

// The game's texts by key: a sheet of rows, the key in the first cell and the text in the second.
std::map<std::string, std::string> strings() {
    std::map<std::string, std::string> texts;
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file((resources() / "data/en/strings.xml").c_str()));
    for (const pugi::xpath_node& row : document.select_nodes("//Row")) {
        const pugi::xpath_node_set cells = row.node().select_nodes("Cell/Data");
        if (cells.size() >= 2) texts[cells[0].node().text().get()] = cells[1].node().text().get();
    }
    return texts;
}

TEST(ScreenLook, ButtonsDoNotTurnVermilionUnderThePointer) {
    std::set<std::string> buttons;
    // The windows' buttons and check boxes, where a vermilion outline marks the default; the puzzle
    // screen's own buttons (gameplay/) have their own look.
    eachElement([&](const fs::path& file, const pugi::xml_node& node) {
        const std::string kind = node.name();
        const bool puzzleScreen = file.parent_path().filename() == "gameplay";
        if (!puzzleScreen && (kind == "BUTTON" || kind == "BUTTON5" || kind == "CHECKBOX")) {
            buttons.insert(node.attribute("TEXTURE").value());
        }
    });
    ASSERT_GE(buttons.size(), 8u);
    for (const std::string& name : buttons) {
        const tools::Image image = tools::readPng(builtFile(name));
        const int frame = image.width / 5;  // normal, pointer over, pressed, unused, disabled
        const int normal = vermilionPixels(image, 0, frame);
        const int hover = vermilionPixels(image, frame, 2 * frame);
        EXPECT_LE(hover, normal + normal / 20 + 8) << name << ": the pointer-over frame adds vermilion";
    }
}

// Vermilion marks one button of a window, its default: no document lays out two buttons whose
// normal frame is vermilion (a card file counts as one window: its cards stand side by side).
TEST(ScreenLook, AtMostOneButtonOfAWindowIsVermilion) {
    std::map<std::string, int> vermilionPictures;  // by picture name: its normal frame has vermilion
    std::map<fs::path, int> marked;                // by document: its vermilion buttons
    eachElement([&](const fs::path& file, const pugi::xml_node& node) {
        const std::string kind = node.name();
        if (kind != "BUTTON" && kind != "BUTTON5") return;
        const std::string name = node.attribute("TEXTURE").value();
        if (!vermilionPictures.count(name)) {
            const tools::Image image = tools::readPng(builtFile(name));
            vermilionPictures[name] = vermilionPixels(image, 0, image.width / 5) > 40 ? 1 : 0;
        }
        marked[file] += vermilionPictures[name];
    });
    ASSERT_GT(marked.size(), 20u);
    for (const auto& [file, count] : marked) {
        EXPECT_LE(count, 1) << file.filename();
    }
}

TEST(ScreenLook, TheCurrentPageDotIsInkOnEveryIndicator) {
    std::set<std::string> dots;
    eachElement([&](const fs::path&, const pugi::xml_node& node) {
        if (std::string(node.name()) == "PAGE_NUMBER") dots.insert(node.attribute("FILE").value());
    });
    ASSERT_GE(dots.size(), 3u);
    for (const std::string& name : dots) {
        const tools::Image image = tools::readPng(builtFile(name));
        EXPECT_EQ(vermilionPixels(image, 0, image.width / 2), 0) << name;
    }
}

TEST(ScreenLook, ConfirmationsHaveATitleAndOneDefaultButton) {
    const std::map<std::string, std::string> texts = strings();
    int confirmations = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(resources() / "data/share/main/windows")) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(entry.path().c_str())) << entry.path();
        const pugi::xml_node root = document.document_element();
        const std::string type = root.attribute("_type").value();
        if (type != "G_WINDOW_CONFIRM" && type != "GG_WINDOW_CONFIRM_EX") continue;
        ++confirmations;
        const std::string name = root.attribute("_name").value();
        std::string title;
        std::vector<int> defaults;
        for (const pugi::xml_node& widget : root.child("GUI").children()) {
            const std::string font = widget.attribute("FONT").value();
            if (std::string(widget.name()) == "WLABEL" && font.find("title_") != std::string::npos) {
                const auto text = texts.find(widget.attribute("TEXT").value());
                title = text != texts.end() ? text->second : "";
            }
            if (std::string(widget.attribute("TEXTURE").value()).find("button_default") != std::string::npos) {
                defaults.push_back(widget.attribute("ID").as_int());
            }
        }
        EXPECT_FALSE(title.empty()) << name << " has no title";
        EXPECT_EQ(defaults.size(), 1u) << name;
        if (name == "Players_Confirm_Del") {
            EXPECT_EQ(defaults, std::vector<int>{4}) << "deleting a profile defaults to no";
        }
    }
    EXPECT_GE(confirmations, 15);
}

// Text drawn into a picture is at least 16 px on screen, as the pictures are drawn at the size
// the list gives them.
TEST(ScreenLook, TextInPicturesIsAtLeastSixteenPixels) {
    std::ifstream list(sources() / "assets/pictures/pictures.txt");
    ASSERT_TRUE(list) << "no picture list under " << sources();
    const std::regex size(R"(font-size="([0-9.]+)\")");
    int texts = 0;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        std::string svg;
        float width = 0;
        if (line.empty() || line[0] == '#' || !(fields >> svg >> width)) continue;
        const std::string source = tools::readFile(sources() / "assets/pictures" / svg);
        std::smatch own;
        ASSERT_TRUE(std::regex_search(source, own, std::regex(R"(<svg[^>]* width="([0-9.]+)\")"))) << svg;
        const float scale = width / std::stof(own[1].str());
        for (auto match = std::sregex_iterator(source.begin(), source.end(), size); match != std::sregex_iterator();
             ++match) {
            ++texts;
            EXPECT_GE(std::stof((*match)[1].str()) * scale, 16.0f) << svg << " draws " << match->str();
        }
    }
    EXPECT_GT(texts, 10);
}

// The won picture of a trophy card covers the pale disc the card has for it, centred on it, and
// leaves 12 px before the card's text.
TEST(ScreenLook, AWonTrophySitsOnItsDiscClearOfTheText) {
    const pugi::xml_document pages = window("trophy_pages.xml");
    int cards = 0;
    for (const pugi::xml_node& card : pages.document_element().children("trophy")) {
        ++cards;
        const pugi::xml_node gui = card.child("GUI");
        const pugi::xml_node disc = gui.find_child_by_attribute("IMAGE", "ID", "0");
        const pugi::xml_node won = gui.find_child_by_attribute("IMAGE", "ID", "1");
        const pugi::xml_node text = gui.find_child_by_attribute("WLABEL", "ID", "3");
        const Point discAt = pointOf(disc), wonAt = pointOf(won), textAt = pointOf(text);
        float side = 0;
        std::istringstream(won.child_value("SIZE")) >> side;
        EXPECT_EQ(wonAt.x, discAt.x);
        EXPECT_EQ(wonAt.y, discAt.y);
        EXPECT_LE(wonAt.x + side / 2 + 12, textAt.x) << card.child("property").child("param").attribute("value").value();
    }
    EXPECT_GE(cards, 10);
}

// The announcement's button stands about 24 px above the card's bottom edge.
TEST(ScreenLook, TheTrophyAnnouncementButtonHasRoomBelowIt) {
    const pugi::xml_document announcement = window("trophy_get.xml");
    const pugi::xml_node gui = announcement.document_element().child("GUI");
    const pugi::xml_node cardNode = gui.find_child_by_attribute("IMAGE", "ID", "10");
    const pugi::xml_node buttonNode = gui.find_child_by_attribute("BUTTON5", "ID", "1");
    const tools::Image card = tools::readPng(builtFile(cardNode.attribute("TEXTURE").value()));
    const tools::Image button = tools::readPng(builtFile(buttonNode.attribute("TEXTURE").value()));
    // Both are placed by their centres.
    const float cardBottom = pointOf(cardNode).y - card.height / 2.0f + bottomEdge(card, card.width);
    const float buttonBottom = pointOf(buttonNode).y - button.height / 2.0f + bottomEdge(button, button.width / 5);
    EXPECT_GE(cardBottom - buttonBottom, 22.0f);
    EXPECT_LE(cardBottom - buttonBottom, 40.0f);
}

}  // namespace
