// qelpack: packs files the way the game's repository reads them.
//
//   qelpack lzo IN OUT                          one LZO-packed file
//   qelpack zip --password P OUT.zip FILE...    an archive of the files, named by their file names

#include "tools/common/files.h"
#include "tools/packer/packing.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

int pack(const std::vector<std::string>& arguments) {
    if (arguments.size() == 3 && arguments[0] == "lzo") {
        tools::writeFile(arguments[2], tools::packLzo(tools::readFile(arguments[1])));
        return 0;
    }
    if (arguments.size() >= 4 && arguments[0] == "zip" && arguments[1] == "--password") {
        std::vector<tools::ZipEntry> entries;
        for (std::size_t i = 4; i < arguments.size(); ++i) {
            const std::filesystem::path file = arguments[i];
            entries.push_back({file.filename().string(), tools::readFile(file)});
        }
        if (entries.empty()) throw tools::ToolError("no file to put into " + arguments[3]);
        tools::writeZip(arguments[3], entries, arguments[2]);
        return 0;
    }
    throw tools::ToolError("usage: qelpack lzo IN OUT | qelpack zip --password P OUT.zip FILE...");
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool("qelpack", &pack, argc, argv); }
