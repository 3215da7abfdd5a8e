/*
 * Tests the level tools on small inputs, covering several stages. Sources are parsed from key =
 * value lines followed by a grid of '#' and '.'. A board description has {name} placeholders
 * filled once per look, and a board is placed with clue strips inside the layout area, taking the
 * largest look that fits. Solvability is checked, and level and tutorial-step XML is written from
 * a source. Each test parses its own inputs, sharing only the constant strings. Bad input at each
 * stage tested here throws tools::ToolError.
 */
#include "tools/common/files.h"
#include "tools/levels/level_compiler.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

// Two looks: cells of 40 and of 20, in an area of 600 x 400.
const char* const boardXml = R"(<board>
  <settings elSize="{cell} {cell}" block="5 5" shiftBlock="-2 -2">
    <block><FILE>data/share/image/board block_{cell}.png</FILE></block>
    <selection_yes><FILE>data/share/image/board yes.png</FILE></selection_yes>
    <selection_no><FILE>data/share/image/board no.png</FILE></selection_no>
    <numbers><numbersUp font="{font}" interval="{column_interval}" shift_first="{half_cell} {column_margin}">
      <POS>0 {mark_drop}</POS></numbersUp></numbers>
  </settings>
  <layout area="0 0 600 400" max_grid="10 10"/>
  <look cell="40" font="big" row_interval="24" column_interval="22" row_margin="30" column_margin="26" mark_drop="9" strip_end="20"/>
  <look cell="20" font="small" row_interval="12" column_interval="11" row_margin="15" column_margin="13" mark_drop="5" strip_end="10"/>
</board>)";

// Every source is parsed under the name 01_test, so only the text differs between cases.
tools::LevelSource level(const std::string& text) { return tools::parseLevelSource(text, "01_test"); }

TEST(LevelCompiler, ParsesTitleBonusesAndGrid) {
    // A line starting with ';' is skipped and a blank line ends the header. at(1, 0) is true
    // because column 1 of row 0 in ".#." is filled, so at takes the column first.
    const tools::LevelSource source = level("; comment\ntitle = Small cup\nbonuses = 2\n\n.#.\n###\n");
    EXPECT_EQ(source.title, "Small cup");
    EXPECT_EQ(source.bonuses, 2);
    EXPECT_EQ(source.grid.width, 3);
    EXPECT_EQ(source.grid.height, 2);
    EXPECT_TRUE(source.grid.at(1, 0));
    EXPECT_FALSE(source.grid.at(0, 0));
}

TEST(LevelCompiler, RejectsMalformedSources) {
    for (const char* text : {
             "title = A\n##\n###\n",          // ragged rows
             "title = A\ncolour = red\n##\n",  // unknown key
             "##\n",                           // no title
             "title = A\n",                    // no grid
             "title = A\n##\nbonuses = 1\n",   // text after the grid
             "title = A\nbonuses = x\n##\n",   // not a number
         }) {
        EXPECT_THROW(level(text), tools::ToolError) << text;
    }
}

TEST(LevelCompiler, PlacesTheBoardLikeTheGameAndCentresItWithStripsForItsClues) {
    const tools::BoardLayout layout = tools::parseBoardLayout(boardXml);
    ASSERT_EQ(layout.looks.size(), 2u);
    const tools::BoardLook& small = layout.looks[1];
    // The last two arguments are the most clues any row and any column holds; a strip grows by one
    // interval for each clue after the first.
    const tools::BoardPlacement placement = tools::placeBoard(layout, small, 10, 10, 2, 3);
    EXPECT_EQ(placement.width, 206);  // 2 blocks of 100 and three 2-pixel lines
    EXPECT_EQ(placement.height, 206);
    // Strips: 15 + 1 x 12 + 10 left, 13 + 2 x 11 + 10 above; with the board 243 x 251 in 600 x 400.
    EXPECT_EQ(placement.leftStrip, 37);
    EXPECT_EQ(placement.upStrip, 45);
    EXPECT_TRUE(placement.fits);
    // x and y are the board's centre. The spare 600 - 243 = 357 and 400 - 251 = 149 pixels halve
    // to 178 and 74, rounded down; then the strip and half the 206-pixel board are added.
    EXPECT_FLOAT_EQ(placement.x - 103.0f - 37.0f, 178.0f);
    EXPECT_FLOAT_EQ(placement.y - 103.0f - 45.0f, 74.0f);
    // A partly used block still gets its whole frame.
    EXPECT_EQ(tools::placeBoard(layout, small, 7, 5, 1, 1).width, 206);
    // With 40-pixel cells the board is 406 pixels tall before its upper strip of 26 + 2 x 22 + 20
    // = 90, more than the area's 400.
    EXPECT_FALSE(tools::placeBoard(layout, layout.looks[0], 10, 10, 2, 3).fits);
}

// Each level takes the largest look its grid and clues fit: a 5 x 5 the big cells, a 10 x 10 the
// small ones, and a 10 x 10 whose rows need more room than the area has none.
TEST(LevelCompiler, ChoosesTheLargestLookThatFits) {
    const tools::BoardLayout layout = tools::parseBoardLayout(boardXml);
    // A 5 x 5 grid fits the 40-pixel look, the largest one.
    EXPECT_EQ(tools::chooseBoard(layout, level("title = A\n#####\n#####\n#####\n#####\n#####\n")).look->cell, 40);
    std::string grid = "title = B\n";
    for (int row = 0; row < 10; ++row) grid += std::string(10, '#') + "\n";
    // Ten by ten needs 406 pixels at 40-pixel cells, so the 20-pixel look is taken.
    EXPECT_EQ(tools::chooseBoard(layout, level(grid)).look->cell, 20);
    std::string crowded = "title = C\n";
    // Each row alternates filled and empty cells, giving five clues per row and so four intervals
    // in the left strip.
    for (int row = 0; row < 10; ++row) crowded += "#.#.#.#.#.\n";
    tools::BoardLayout narrow = layout;
    narrow.areaRight = 279;  // 206 + 15 + 4 x 12 + 10 = 279 fits, one pixel less does not
    EXPECT_EQ(tools::chooseBoard(narrow, level(crowded)).look->cell, 20);
    narrow.areaRight = 278;
    // With no look fitting, chooseBoard throws rather than returning a look.
    EXPECT_THROW(tools::chooseBoard(narrow, level(crowded)), tools::ToolError);
}

TEST(LevelCompiler, WritesSettingsAndOneElementPerCellRowByRow) {
    const tools::BoardLayout layout = tools::parseBoardLayout(boardXml);
    const tools::LevelSource source = level("title = T\n.#.\n###\n");
    tools::checkLevel(source, layout);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(tools::levelXml(source, layout).c_str()));
    const pugi::xml_node settings = document.document_element().child("settings");
    EXPECT_STREQ(settings.attribute("elSize").value(), "40 40");
    EXPECT_STREQ(settings.attribute("grid").value(), "3 2");
    EXPECT_STREQ(settings.attribute("block").value(), "5 5");
    EXPECT_STREQ(settings.attribute("shiftBlock").value(), "-2 -2");
    // The source has no bonuses line, yet the attribute is written as 1.
    EXPECT_STREQ(settings.attribute("bonuses").value(), "1");
    EXPECT_STREQ(settings.child("block").child_value("FILE"), "data/share/image/board block_40.png");
    EXPECT_TRUE(settings.child("selection_yes"));
    EXPECT_TRUE(settings.child("selection_no"));
    // The look's clue panels, and strips for the one clue of every line.
    const pugi::xml_node up = settings.child("numbers").child("numbersUp");
    EXPECT_STREQ(up.attribute("font").value(), "big");
    EXPECT_STREQ(up.attribute("interval").value(), "22");
    // The placeholders fill from the 40-pixel look: half_cell 20 and column_margin 26 give "20
    // 26", and mark_drop 9 gives the POS.
    EXPECT_STREQ(up.attribute("shift_first").value(), "20 26");
    EXPECT_STREQ(up.child_value("POS"), "0 9");
    // With one clue per line there are no intervals, so each strip is its margin plus strip_end:
    // 30 + 20 on the left and 26 + 20 above.
    EXPECT_EQ(settings.child("left_ear").attribute("size").as_int(), 30 + 20);
    EXPECT_EQ(settings.child("up_ear").attribute("size").as_int(), 26 + 20);
    std::string types;
    for (pugi::xml_node cell : document.document_element().child("gElements").children("e")) {
        // Reading the types back in order rebuilds the rows, so ".#.###" shows one element per
        // cell, row by row.
        types += cell.attribute("type").as_int() == 100 ? '#' : '.';
    }
    EXPECT_EQ(types, ".#.###");
}

TEST(LevelCompiler, RejectsLevelsThePlayerCouldNotSolveOrSee) {
    const tools::BoardLayout layout = tools::parseBoardLayout(boardXml);
    // Each title gives the reason its level is refused. All must throw from checkLevel against the
    // same layout.
    for (const char* text : {
             "title = two solutions\n#.\n.#\n",
             "title = needs guessing\n#....\n#...#\n...##\n..###\n.#...\n",
             "title = empty\n...\n...\n",
             "title = too large\n###########\n",
             "title = bonuses\nbonuses = 4\n###\n",
         }) {
        EXPECT_THROW(tools::checkLevel(level(text), layout), tools::ToolError) << text;
    }
}

// These are the placeholders tutorialStepXml fills; BUTTON5 carries ID 3, which a button step
// names in its settings.
const char* const stepTemplate =
    "<window _name=\"{name}\">\n{finish}<GUI><WLABEL TEXT=\"{text}\"/>"
    "<BUTTON5 ID=\"3\" VISIBLE=\"{button_visible}\"><WLABEL TEXT=\"{button_text}\"/></BUTTON5></GUI>"
    "<settings>\n{settings}</settings></window>";

TEST(LevelCompiler, TutorialStepsBecomeStepWindowsThatWaitForCellsActionsOrAButton) {
    const tools::PictureGrid grid = level("title = T\n.#.\n###\n").grid;
    // Cells are x y pairs joined by '|'; (0, 1) and (2, 1) are filled cells of the second row ###.
    const tools::TutorialStep cells = tools::parseTutorialStep("text = Fill\\nrow 2\ncells = 0 1|2 1\n", "step2", grid);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(tools::tutorialStepXml(cells, "t.01.step2", "t.01.step2.text", stepTemplate).c_str()));
    const pugi::xml_node window = document.document_element();
    EXPECT_STREQ(window.attribute("_name").value(), "t.01.step2");
    EXPECT_STREQ(window.child("finish").child("elements").attribute("value").value(), "0 1|2 1");
    // A step that waits for cells has no action, hides its button with VISIBLE 0 and adds no
    // settings.
    EXPECT_FALSE(window.child("finish").child("action"));
    // The label holds the key passed in, not the step's text.
    EXPECT_STREQ(window.child("GUI").child("WLABEL").attribute("TEXT").value(), "t.01.step2.text");
    EXPECT_STREQ(window.child("GUI").child("BUTTON5").attribute("VISIBLE").value(), "0");
    EXPECT_FALSE(window.child("settings").first_child());
    EXPECT_EQ(cells.text, "Fill\\nrow 2");  // the line break stays escaped for strings.xml

    const tools::TutorialStep win = tools::parseTutorialStep("text = Go\naction = level_did_complete\n", "step3", grid);
    ASSERT_TRUE(document.load_string(tools::tutorialStepXml(win, "w", "w.text", stepTemplate).c_str()));
    EXPECT_STREQ(document.document_element().child("finish").child("action").attribute("value").value(),
                 "level_did_complete");

    const tools::TutorialStep play = tools::parseTutorialStep("text = Done\nbutton = start_game\n", "step4", grid);
    ASSERT_TRUE(document.load_string(tools::tutorialStepXml(play, "p", "p.text", stepTemplate).c_str()));
    const pugi::xml_node settings = document.document_element().child("settings");
    // A button step adds a setting naming the button with value 3, the template's BUTTON5 ID. It
    // writes no finish and labels the button tutorial_play.
    EXPECT_STREQ(settings.find_child_by_attribute("key", "button_start_game").attribute("value").value(), "3");
    EXPECT_FALSE(document.document_element().child("finish"));
    EXPECT_STREQ(document.document_element().child("GUI").child("BUTTON5").child("WLABEL").attribute("TEXT").value(),
                 "tutorial_play");
}

// Cells to cross join the awaited cells; a step that waits for a move frees the board first and a
// step that waits only for its button locks it; its own commands follow; a picture moves the text.
TEST(LevelCompiler, TutorialStepsCarryCrossesCommandsAPictureAndATextKey) {
    const std::string stepTemplate =
        "<window>{finish}<messages_start>{messages_start}</messages_start><messages_end>{messages_end}"
        "</messages_end><GUI>{picture}<WLABEL TEXT=\"{text}\" POSITION=\"{text_x} 0\"/></GUI></window>";
    const tools::PictureGrid grid = level("title = T\n.#.\n###\n").grid;
    pugi::xml_document document;
    // A step with its own key uses that key as the label text; others get w.text.
    const auto compile = [&](const char* text) {
        const tools::TutorialStep step = tools::parseTutorialStep(text, "s", grid);
        EXPECT_TRUE(document.load_string(tools::tutorialStepXml(step, "w", step.textKey.empty() ? "w.text" : step.textKey,
                                                                stepTemplate).c_str()));
        return document.document_element();
    };
    const auto messages = [](const pugi::xml_node& list) {
        std::vector<std::string> values;
        for (const pugi::xml_node& message : list.children()) values.push_back(message.attribute("value").value());
        return values;
    };
    pugi::xml_node window = compile("key = lesson_cross\ncrosses = 0 0|2 0\ncells = 1 0\npicture = cross\n"
                                    "start = gameplay::control::check_mode::tool::false\nend = gameplay::x\n");
    // The awaited cell 1 0 comes first, then the crosses. Both crossed cells are empty in row .#.,
    // which the parser requires.
    EXPECT_STREQ(window.child("finish").child("elements").attribute("value").value(), "1 0|0 0|2 0");
    EXPECT_EQ(messages(window.child("messages_start")),
              (std::vector<std::string>{"gameplay::process::is_block::false", "gameplay::control::check_mode::tool::false"}));
    EXPECT_EQ(messages(window.child("messages_end")), std::vector<std::string>{"gameplay::x"});
    EXPECT_STREQ(window.child("GUI").child("IMAGE").attribute("TEXTURE").value(), "data/share/image/tutorial cross.png");
    EXPECT_STREQ(window.child("GUI").child("WLABEL").attribute("TEXT").value(), "lesson_cross");
    // With a picture the text sits at x 8; without one it sits at -50, as the next step shows.
    EXPECT_STREQ(window.child("GUI").child("WLABEL").attribute("POSITION").value(), "8 0");

    window = compile("text = Read\nbutton = next\n");
    EXPECT_EQ(messages(window.child("messages_start")), std::vector<std::string>{"gameplay::process::is_block::true"});
    EXPECT_FALSE(window.child("GUI").child("IMAGE"));
    EXPECT_STREQ(window.child("GUI").child("WLABEL").attribute("POSITION").value(), "-50 0");
    window = compile("text = Win\naction = level_did_complete\n");
    EXPECT_EQ(messages(window.child("messages_start")), std::vector<std::string>{"gameplay::process::is_block::false"});
}

TEST(LevelCompiler, RejectsTutorialStepsThePlayerCouldNotFinish) {
    const tools::PictureGrid grid = level("title = T\n.#.\n###\n").grid;
    // Each case is parsed against the grid .#. over ###, so cell checks refer to its filled cells.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"step1", "text = Nothing to do\n"},
        {"step1", "cells = 1 0\n"},                             // no text
        {"step1", "text = T\ncells = 0 0\n"},                  // an empty cell of the picture
        {"step1", "text = T\ncells = 3 1\n"},                  // outside the grid
        {"step1", "text = T\ncells = 1 0|\n"},                 // a pair missing
        {"step1", "text = T\naction = win\n"},                 // unknown action
        {"step1", "text = T\nbutton = back\n"},                // unknown button
        {"step1", "text = T\ncolour = red\nbutton = next\n"},  // unknown key
        {"step_pc", "text = T\nbutton = next\n"},              // would be filtered by a postfix
        {"step1", "text = T\ncrosses = 1 0\n"},               // a filled cell to cross
        {"step1", "text = T\nkey = a_key\nbutton = next\n"},  // a text and a key
        {"step1", "key = two words\nbutton = next\n"},        // not a key
        {"step1", "text = T\npicture = ../x\nbutton = next\n"},
        {"step1", "text = T\nstart =\nbutton = next\n"},     // no command
    };
    for (const auto& c : cases) {
        // Every case must throw while parsing, so no XML is ever built for a step the player could
        // not finish.
        EXPECT_THROW(tools::parseTutorialStep(c.text, c.name, grid), tools::ToolError) << c.name << ": " << c.text;
    }
}

TEST(LevelCompiler, TemplatesTakeValuesAndKeepOtherBraces) {
    // Named braces take their values unescaped, as <b/> shows. {not a name} is left as written,
    // while a plain name with no value throws.
    EXPECT_EQ(tools::fillTemplate("<a n=\"{number}\">{cards}</a> {not a name}", {{"number", "3"}, {"cards", "<b/>"}}),
              "<a n=\"3\"><b/></a> {not a name}");
    EXPECT_THROW(tools::fillTemplate("{missing}", {}), tools::ToolError);
    // Escapes <, & and double quotes; spaces and letters pass through.
    EXPECT_EQ(tools::escapeXml("a<b & \"c\""), "a&lt;b &amp; &quot;c&quot;");
}

}  // namespace
