/*
 * Turns "key = text" source lines into key/text rows, then writes those rows as spreadsheet XML.
 * parseStringRows keeps the lines' order and undoes the escapes in each text. stringTableXml
 * writes one Row per entry in the order given.
 */
#include "tools/strings/string_table.h"

#include "tools/common/files.h"

#include <pugixml.hpp>

#include <set>
#include <sstream>

namespace tools {

std::vector<StringRow> parseStringRows(std::string_view text, const std::string& origin) {
    std::vector<StringRow> rows;
    forEachSourceLine(text, [&](int lineNumber, std::string_view line) {
        std::string key, value;
        if (!splitKeyValue(line, key, value)) {
            // The message names the source and line, as "fr.txt:12: ...".
            throw ToolError(origin + ":" + std::to_string(lineNumber) + ": expected \"key = text\"");
        }
        std::string unescaped;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == '\\')) {
                unescaped += value[i + 1] == 'n' ? '\n' : '\\';
                ++i;
            } else {
                unescaped += value[i];
            }
        }
        rows.emplace_back(std::move(key), std::move(unescaped));
    });
    return rows;
}

std::string stringTableXml(const std::vector<StringRow>& rows) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node workbook = document.append_child("Workbook");
    workbook.append_attribute("xmlns") = "urn:schemas-microsoft-com:office:spreadsheet";
    workbook.append_attribute("xmlns:ss") = "urn:schemas-microsoft-com:office:spreadsheet";
    pugi::xml_node worksheet = workbook.append_child("Worksheet");
    worksheet.append_attribute("ss:Name") = "strings";
    pugi::xml_node table = worksheet.append_child("Table");

    // The set holds the keys already written; a repeat throws even when its text differs.
    std::set<std::string> keys;
    for (const StringRow& row : rows) {
        if (!keys.insert(row.first).second) throw ToolError("the key \"" + row.first + "\" occurs twice");
        pugi::xml_node element = table.append_child("Row");
        for (const std::string* text : {&row.first, &row.second}) {
            pugi::xml_node data = element.append_child("Cell").append_child("Data");
            data.append_attribute("ss:Type") = "String";
            data.text().set(text->c_str());
        }
    }
    std::ostringstream out;
    // The declaration node built above supplies the prolog, and format_no_declaration stops save
    // from adding a second one; each level is indented by one space.
    document.save(out, " ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

}  // namespace tools
