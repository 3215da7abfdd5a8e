#pragma once
// The game's texts are written as "key = text" lines (assets/strings/<lang>.txt and the names
// the level compiler collects) and shipped as the spreadsheet XML the game's string table reads.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

using StringRow = std::pair<std::string, std::string>;

// Reads "key = text" lines; blank lines and lines starting with ';' are skipped. In the text,
// "\n" stands for a line break and "\\" for a backslash. `origin` names the source in errors.
std::vector<StringRow> parseStringRows(std::string_view text, const std::string& origin);

// The Workbook/Worksheet/Table/Row/Cell/Data document, one row per entry, key then text.
// Throws ToolError when a key occurs twice.
std::string stringTableXml(const std::vector<StringRow>& rows);

}  // namespace tools
