// fontgen: one bitmap font from a font file.
//
//   fontgen --font FILE --size PIXELS --chars RANGES --face NAME --xml OUT.xml --png OUT.png

#include "tools/common/files.h"
#include "tools/fonts/bitmap_font.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Arguments pair up as flag then value, and a later repeat of a flag overrides an earlier one; an
// odd count or any of the six flags missing throws the usage error, so a trailing flag without a
// value is never silently dropped.
int generate(const std::vector<std::string>& arguments) {
    std::map<std::string, std::string> options;
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) options[arguments[i]] = arguments[i + 1];
    for (const char* required : {"--font", "--size", "--chars", "--face", "--xml", "--png"}) {
        if (!options.count(required) || arguments.size() % 2 != 0) {
            throw tools::ToolError("usage: fontgen --font FILE --size PIXELS --chars RANGES --face NAME "
                                   "--xml OUT.xml --png OUT.png");
        }
    }
    tools::FontRequest request;
    request.fontFile = options["--font"];
    // std::stoi reads the leading integer and throws std::invalid_argument when the text starts
    // with none.
    request.pixelSize = std::stoi(options["--size"]);
    request.characters = tools::parseCharacterRanges(options["--chars"]);
    request.face = options["--face"];
    const std::filesystem::path png = options["--png"];
    // Only the PNG's file name goes into the request, so "out/fonts/ui.png" is recorded as
    // "ui.png".
    request.pageFile = png.filename().string();
    const tools::BitmapFont font = tools::renderBitmapFont(request);
    tools::writePng(png, font.page);
    tools::writeFile(options["--xml"], tools::bitmapFontXml(font));
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool("fontgen", &generate, argc, argv); }
