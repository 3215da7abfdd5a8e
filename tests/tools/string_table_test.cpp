/*
 * Tests that parseStringRows skips comment and blank lines and unescapes "\n" in values, and that
 * stringTableXml writes each row as a two-cell workbook Row or rejects a repeated key.
 */
#include "tools/common/files.h"
#include "tools/strings/string_table.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

TEST(StringTable, RowsBecomeTwoCellRowsOfTheWorkbook) {
    const auto rows = tools::parseStringRows(
        "; a comment\n\nwindow_title = Nonogram\nhelp = Line one\\nLine two\npercent = 100%%\n", "en.txt");
    // The comment line and the blank line give no rows, so three of the five lines remain.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].second, "Line one\nLine two");

    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(tools::stringTableXml(rows).c_str()));
    const pugi::xml_node table = document.child("Workbook").child("Worksheet").child("Table");
    int count = 0;
    for (pugi::xml_node row : table.children("Row")) {
        // Each Row's first cell holds the key and its next sibling the text; the value sits in the
        // cell's first child.
        const pugi::xml_node key = row.first_child();
        const pugi::xml_node text = key.next_sibling();
        EXPECT_EQ(std::string(key.first_child().child_value()), rows[static_cast<std::size_t>(count)].first);
        EXPECT_EQ(std::string(text.first_child().child_value()), rows[static_cast<std::size_t>(count)].second);
        ++count;
    }
    EXPECT_EQ(count, 3);
}

TEST(StringTable, RejectsBadLinesAndRepeatedKeys) {
    // A line without "=" fails while parsing, but a repeated key is only caught when the workbook
    // is written.
    EXPECT_THROW(tools::parseStringRows("no separator here\n", "en.txt"), tools::ToolError);
    EXPECT_THROW(tools::stringTableXml({{"a", "1"}, {"a", "2"}}), tools::ToolError);
}

}  // namespace
