// Checks what the built tutorial and help pictures and the tutorial's note and finish card show:
// the player's crosses drawn in ink as the board draws them (vermilion only for a mistake), the
// note's button well inside the note, and the last note clear of the finish card's title with its
// Play the one default while it stands.

#include "support/built_resources.h"
#include "tools/common/files.h"
#include "tools/common/png.h"
#include "tools/packer/packing.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path resources() { return test::buildFolder() / "Resources"; }

// A resource name ("data/share/image/ui button.png") as a file of the built Resources folder.
fs::path builtFile(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '/');
    return resources() / name;
}

pugi::xml_document document(const fs::path& path) {
    std::string bytes = tools::readFile(path);
    if (bytes.rfind("qellzo", 0) == 0) bytes = tools::unpackLzo(bytes);
    pugi::xml_document parsed;
    EXPECT_TRUE(parsed.load_buffer(bytes.data(), bytes.size())) << path;
    return parsed;
}

pugi::xml_node widget(const pugi::xml_document& window, const char* type, int id) {
    return window.find_node([type, id](const pugi::xml_node& node) {
        return std::string(node.name()) == type && node.attribute("ID").as_int() == id;
    });
}

float coordinate(const pugi::xml_node& node, const char* attribute, int index) {
    std::istringstream text(node.attribute(attribute).value());
    float value[2] = {};
    text >> value[0] >> value[1];
    return value[index];
}

bool opaque(const tools::Image& image, int x, int y) { return image.at(x, y)[3] > 128; }

// The first and last opaque pixel along the middle row (of the first frame of `frames`), measured
// from the picture's (frame's) centre.
std::pair<int, int> horizontalExtent(const tools::Image& image, int frames = 1) {
    const int width = image.width / frames;
    const int y = image.height / 2;
    int first = width, last = -1;
    for (int x = 0; x < width; ++x) {
        if (opaque(image, x, y)) {
            first = std::min(first, x);
            last = x;
        }
    }
    return {first - width / 2, last - width / 2};
}

// The same along the middle column.
std::pair<int, int> verticalExtent(const tools::Image& image) {
    const int x = image.width / 2;
    int first = image.height, last = -1;
    for (int y = 0; y < image.height; ++y) {
        if (opaque(image, x, y)) {
            first = std::min(first, y);
            last = y;
        }
    }
    return {first - image.height / 2, last - image.height / 2};
}

struct CrossAt {
    const char* picture;
    int x, y;  // where the cross's two strokes meet, in the picture's pixels
    bool mistake;
};

// Every cross in the tutorial's and help's pictures: the player's own in ink, a mistake (a life
// lost) in vermilion, as the board draws them.
TEST(TutorialLook, PicturesDrawThePlayersCrossesInInkAndAMistakeInVermilion) {
    const CrossAt crosses[] = {
        {"tutorial question.png", 49, 97, false}, {"tutorial question.png", 97, 97, false},
        {"tutorial runs.png", 30, 51, false},     {"tutorial runs.png", 66, 51, false},
        {"tutorial mouse_cross.png", 68, 36, false}, {"tutorial mouse_cross.png", 68, 68, false},
        {"tutorial switch.png", 72, 48, false},   {"help fill_cross.png", 128, 150, false},
        {"help fill_cross.png", 156, 150, false}, {"help hints.png", 124, 62, false},
        {"help tip_cross.png", 82, 100, false},   {"help tip_cross.png", 178, 52, false},
        {"help tip_edges.png", 146, 82, false},   {"help check_mode.png", 130, 98, false},
        {"help lives.png", 148, 64, true},
    };
    for (const CrossAt& cross : crosses) {
        SCOPED_TRACE(std::string(cross.picture) + " at " + std::to_string(cross.x) + "," + std::to_string(cross.y));
        const tools::Image image = tools::readPng(builtFile(std::string("data/share/image/") + cross.picture));
        ASSERT_GT(image.width, cross.x);
        ASSERT_GT(image.height, cross.y);
        const std::uint8_t* p = image.at(cross.x, cross.y);
        const int r = p[0], g = p[1], b = p[2];
        ASSERT_GT(p[3], 200) << "a stroke, not a gap";
        if (cross.mistake) {
            EXPECT_TRUE(r > 150 && r - g > 80 && r - b > 90) << r << " " << g << " " << b << ": vermilion";
        } else {
            EXPECT_LT(r + g + b, 330) << r << " " << g << " " << b << ": dark as ink";
            EXPECT_LT(r - b, 30) << r << " " << g << " " << b << ": not vermilion";
        }
    }
}

// Each step's button keeps 16 pixels and more between its right edge and the note's.
TEST(TutorialLook, TheNoteButtonStandsWellInsideTheNote) {
    int buttons = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(resources() / "tutorial01" / "tutorial")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        SCOPED_TRACE(entry.path().string());
        const pugi::xml_document step = document(entry.path());
        const pugi::xml_node note = widget(step, "IMAGE", 1);
        const pugi::xml_node button = widget(step, "BUTTON5", 3);
        ASSERT_TRUE(note && button);
        if (!button.attribute("VISIBLE").as_bool()) continue;
        const tools::Image notePicture = tools::readPng(builtFile(note.attribute("TEXTURE").value()));
        const tools::Image buttonPicture = tools::readPng(builtFile(button.attribute("TEXTURE").value()));
        const int noteRight = static_cast<int>(coordinate(note, "POSITION", 0)) + horizontalExtent(notePicture).second;
        const int buttonRight =
            static_cast<int>(coordinate(button, "POSITION", 0)) + horizontalExtent(buttonPicture, 5).second;
        EXPECT_GE(noteRight - buttonRight, 16) << "note edge " << noteRight << ", button edge " << buttonRight;
        ++buttons;
    }
    EXPECT_GE(buttons, 3);
}

// The note that leaves the tutorial stands with the last lesson's finish card: above the card,
// clear of its title, its Play the default (vermilion) while the card's Next has a plain twin to
// stand in for it.
TEST(TutorialLook, TheLastNoteStandsAboveTheFinishCardAndHoldsTheDefault) {
    const pugi::xml_document step = document(resources() / "tutorial01" / "tutorial" / "03_sun" / "step4.xml");
    const pugi::xml_node stepWindow = step.document_element();
    ASSERT_TRUE(stepWindow.child("settings").find_child_by_attribute("key", "button_start_game"));
    const pugi::xml_node note = widget(step, "IMAGE", 1);
    const tools::Image notePicture = tools::readPng(builtFile(note.attribute("TEXTURE").value()));
    const int noteBottom = static_cast<int>(coordinate(stepWindow, "_position", 1) + coordinate(note, "POSITION", 1)) +
                           verticalExtent(notePicture).second;
    const pugi::xml_node play = widget(step, "BUTTON5", 3);
    EXPECT_NE(std::string(play.attribute("TEXTURE").value()).find("default"), std::string::npos)
        << "the note's Play is the default";

    const pugi::xml_document finish = document(resources() / "data/share/main/windows/tutorial_finish.xml");
    const pugi::xml_node finishWindow = finish.document_element();
    const pugi::xml_node card = widget(finish, "IMAGE", 90);
    const tools::Image cardPicture = tools::readPng(builtFile(card.attribute("TEXTURE").value()));
    const int cardTop = static_cast<int>(coordinate(finishWindow, "_position", 1) + coordinate(card, "POSITION", 1)) +
                        verticalExtent(cardPicture).first;
    const int cardBottom = cardTop + verticalExtent(cardPicture).second - verticalExtent(cardPicture).first;
    EXPECT_GE(cardTop - noteBottom, 8) << "note bottom " << noteBottom << ", card top " << cardTop;
    EXPECT_LE(cardBottom, 768 - 16);
    const pugi::xml_node title = widget(finish, "WLABEL", 9);
    EXPECT_GE(coordinate(title, "POSITION", 1) - 20, cardTop + 16) << "the title inside the card";

    // Next (1) is the card's default; its plain twin has the same place and text.
    const pugi::xml_node next = widget(finish, "BUTTON5", 1);
    const pugi::xml_node settings = finishWindow.child("settings");
    const pugi::xml_node twinKey = settings.find_child_by_attribute("key", "next_plain");
    ASSERT_TRUE(twinKey);
    const pugi::xml_node twin = widget(finish, "BUTTON5", twinKey.attribute("value").as_int());
    ASSERT_TRUE(twin);
    EXPECT_NE(std::string(next.attribute("TEXTURE").value()).find("default"), std::string::npos);
    EXPECT_EQ(std::string(twin.attribute("TEXTURE").value()).find("default"), std::string::npos);
    EXPECT_STREQ(twin.attribute("POSITION").value(), next.attribute("POSITION").value());
    EXPECT_STREQ(twin.child("CONTEXT").child("WLABEL").attribute("TEXT").value(),
                 next.child("CONTEXT").child("WLABEL").attribute("TEXT").value());
}

}  // namespace
