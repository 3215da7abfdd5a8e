// contactsheet: draws the contact sheets of a finished Resources folder.
//
//   contactsheet levels <Resources> <font.xml> <strings.xml> <out.png>
//       every level's picture with its name (from strings.xml) and size
//   contactsheet art <Resources> <font.xml> <out.png>
//       every shipped picture and font page

#include "tools/common/files.h"
#include "tools/preview/contact_sheet.h"

#include <string>
#include <vector>

namespace {

int drawSheet(const std::vector<std::string>& arguments) {
    const bool levels = !arguments.empty() && arguments[0] == "levels";
    if (arguments.size() != (levels ? 5u : 4u) || (!levels && arguments[0] != "art")) {
        throw tools::ToolError("usage: contactsheet levels RESOURCES FONT_XML STRINGS_XML OUT_PNG\n"
                               "       contactsheet art RESOURCES FONT_XML OUT_PNG");
    }
    const std::filesystem::path resources = arguments[1];
    const tools::SheetFont font(arguments[2]);
    if (levels) {
        const auto strings = tools::readStringTable(arguments[3]);
        tools::writePng(arguments[4], tools::levelSheet(tools::readShippedLevels(resources, strings), strings, font));
    } else {
        tools::writePng(arguments[3], tools::artSheet(resources, font));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool("contactsheet", &drawSheet, argc, argv); }
