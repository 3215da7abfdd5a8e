#pragma once
// The string table: every text the player reads, looked up by key. The rows come from the
// current language's strings.xml, a spreadsheet document (Workbook / Worksheet / Table / Row /
// Cell / Data) whose first column holds the keys and second column the texts.

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JCStringTable {
public:
    // One row of the table. Key and value are UTF-8; both stay "Value not loaded" when the row
    // has no cell at their column.
    struct Row {
        std::int32_t index = 0;  // position of the row, counted from 1
        std::string key = "Value not loaded";
        std::string value = "Value not loaded";
    };

    JCStringTable() = default;
    ~JCStringTable() { clear(); }
    JCStringTable(const JCStringTable&) = delete;
    JCStringTable& operator=(const JCStringTable&) = delete;

    // Columns are counted from 1 (the game uses key 1, value 2). Cells are numbered by their
    // position in the row; a cell's own index attribute is not looked at.
    void setKeyColumn(std::int32_t column) { keyColumn_ = column; }
    void setValueColumn(std::int32_t column) { valueColumn_ = column; }
    std::int32_t keyColumn() const { return keyColumn_; }
    std::int32_t valueColumn() const { return valueColumn_; }

    // Adds one row for the given node and one for every node after it among its siblings. Rows
    // loaded before stay.
    void load(pugi::xml_node firstRow);
    // The value of the first row whose key is exactly the key; the key itself when none is.
    std::string find(const std::string& key) const;
    std::string find(const char* key) const { return find(std::string(key ? key : "")); }
    // find, as wide text.
    std::wstring getWide(const std::string& key) const;
    std::wstring getWide(const char* key) const { return getWide(std::string(key ? key : "")); }
    void clear();

    std::int32_t rowCount() const { return rowCount_; }
    const Row& row(std::size_t i) const { return *rows_[i]; }

private:
    std::vector<std::unique_ptr<Row>> rows_;
    std::int32_t rowCount_ = 0;
    std::int32_t keyColumn_ = 1;
    std::int32_t valueColumn_ = 2;
};
