// stringsc: writes strings.xml from "key = text" files, in the order given.
//
//   stringsc OUT.xml SOURCE.txt...

#include "tools/common/files.h"
#include "tools/strings/string_table.h"

#include <string>
#include <vector>

namespace {

int compile(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) throw tools::ToolError("usage: stringsc OUT.xml SOURCE.txt...");
    std::vector<tools::StringRow> rows;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        for (tools::StringRow& row : tools::parseStringRows(tools::readFile(arguments[i]), arguments[i])) {
            rows.push_back(std::move(row));
        }
    }
    tools::writeFile(arguments[0], tools::stringTableXml(rows));
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool("stringsc", &compile, argc, argv); }
