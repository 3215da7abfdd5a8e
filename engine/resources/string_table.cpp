/*
 * Builds rows from a run of sibling XML row nodes, keeping the text of the cells at the key and
 * value columns, and answers lookups with a linear scan that stops at the first matching key.
 * getWide converts that answer to wide text, and clear empties the rows and the count together.
 */
#include "engine/resources/string_table.h"

#include "engine/core/text.h"

namespace {

// The first text child of the cell's first child node (the Data element in a spreadsheet);
// empty when there is none.
std::string cellText(pugi::xml_node cell) {
    for (pugi::xml_node child : cell.first_child().children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return child.value();
    }
    return std::string();
}

}  // namespace

void JCStringTable::load(pugi::xml_node firstRow) {
    std::int32_t index = 0;
    for (pugi::xml_node node = firstRow; node; node = node.next_sibling()) {
        auto row = std::make_unique<Row>();
        // The counter restarts at 0 on every call, so rows added by a second load are numbered
        // from 1 again.
        row->index = ++index;
        std::int32_t column = 0;
        for (pugi::xml_node cell : node.children()) {
            ++column;
            if (column == keyColumn_) row->key = cellText(cell);
            if (column == valueColumn_) row->value = cellText(cell);
        }
        rows_.push_back(std::move(row));
    }
    rowCount_ = static_cast<std::int32_t>(rows_.size());
}

std::string JCStringTable::find(const std::string& key) const {
    for (const std::unique_ptr<Row>& row : rows_) {
        if (row->key == key) return row->value;
    }
    // An unknown key comes back unchanged, so a text missing from the table shows its key.
    return key;
}

std::wstring JCStringTable::getWide(const std::string& key) const {
    return QEL::utf8ToWide(find(key));
}

void JCStringTable::clear() {
    rows_.clear();
    rowCount_ = 0;
}
