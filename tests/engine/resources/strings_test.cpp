// The string table read from spreadsheet XML.

#include "engine/resources/string_table.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Wraps the rows in a minimal workbook and returns the first Row; the caller owns the document,
// which must outlive the node.
pugi::xml_node firstRow(pugi::xml_document& document, const char* rows) {
    const std::string text = std::string("<Workbook><Worksheet><Table><Column/>") + rows +
                             "</Table></Worksheet></Workbook>";
    // A parse failure is recorded without stopping; the child chain then yields an empty node.
    EXPECT_TRUE(document.load_string(text.c_str()));
    return document.child("Workbook").child("Worksheet").child("Table").child("Row");
}

TEST(StringTableLookup, RowsByCellPosition) {
    pugi::xml_document document;
    JCStringTable table;
    table.load(firstRow(document,
                        "<Row><Cell><Data>title</Data></Cell><Cell><Data>Picture Logic</Data></Cell></Row>"
                        "<Row><Cell><Data>title</Data></Cell><Cell><Data>second</Data></Cell></Row>"
                        "<Row><Cell><Data>lonely</Data></Cell></Row>"
                        "<Row><Cell><Data/></Cell><Cell><Data>empty key</Data></Cell></Row>"
                        "<Row><Cell><Data>skipped</Data></Cell><Cell ss:Index=\"3\"><Data>at two</Data></Cell></Row>"
                        "<Row><Cell><Data>rich</Data></Cell><Cell><Data><Font>bold</Font></Data></Cell></Row>"
                        "<Row><Cell><Data>cdata</Data></Cell><Cell><Data><![CDATA[a < b]]></Data></Cell></Row>"
                        "<Row><Cell><Data>wide</Data></Cell><Cell><Data>Grüße €</Data></Cell></Row>"));
    // Every row is kept, duplicates, one-cell rows and empty keys included, and indexes count from
    // one.
    ASSERT_EQ(table.rowCount(), 8);
    EXPECT_EQ(table.row(0).index, 1);
    EXPECT_EQ(table.row(7).index, 8);

    EXPECT_EQ(table.find("title"), "Picture Logic");  // the first of two rows wins
    // A row with a key but no value cell gives a placeholder, not the key.
    EXPECT_EQ(table.find("lonely"), "Value not loaded");
    EXPECT_EQ(table.find(""), "empty key");
    EXPECT_EQ(table.find("skipped"), "at two");  // ss:Index is not looked at
    // The value is a Font element rather than text, so it reads as empty.
    EXPECT_EQ(table.find("rich"), "");
    EXPECT_EQ(table.find("cdata"), "a < b");
    EXPECT_EQ(table.find("Title"), "Title");  // case-sensitive; a missing key gives itself
    EXPECT_EQ(table.find("no_such_key"), "no_such_key");
    // getWide returns the value as a wide string, so the UTF-8 umlauts and euro sign compare equal
    // as wide characters.
    EXPECT_EQ(table.getWide("wide"), L"Grüße €");
    EXPECT_EQ(table.getWide(std::string("missing_ä")), L"missing_ä");
}

TEST(StringTableLookup, ColumnsLoadingAgainAndClearing) {
    pugi::xml_document document;
    JCStringTable table;
    // Columns count from one: here the key is the second cell and the value the first.
    table.setKeyColumn(2);
    table.setValueColumn(1);
    table.load(firstRow(document, "<Row><Cell><Data>text</Data></Cell><Cell><Data>key</Data></Cell></Row>"));
    EXPECT_EQ(table.find("key"), "text");

    // Loading again keeps the earlier rows, and they still win.
    table.setKeyColumn(1);
    table.setValueColumn(2);
    pugi::xml_document second;
    table.load(firstRow(second, "<Row><Cell><Data>key</Data></Cell><Cell><Data>other</Data></Cell></Row>"));
    // The second load added its row to the first instead of replacing it.
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.find("key"), "text");

    // Every node after the first row counts as a row, whatever its name.
    pugi::xml_document third;
    table.clear();
    EXPECT_EQ(table.rowCount(), 0);
    table.load(firstRow(third, "<Row><Cell><Data>a</Data></Cell><Cell><Data>1</Data></Cell></Row>"
                               "<Other><Cell><Data>b</Data></Cell><Cell><Data>2</Data></Cell></Other>"));
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.find("b"), "2");

    // A null node adds nothing and leaves the loaded rows in place.
    table.load(pugi::xml_node());  // no row at all
    EXPECT_EQ(table.rowCount(), 2);
}

}  // namespace
