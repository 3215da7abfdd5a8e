// sndsynth: renders one recipe into an Ogg Vorbis file.
//
//   sndsynth RECIPE.txt OUT.ogg [QUALITY]

#include "tools/common/files.h"
#include "tools/sounds/synth.h"

#include <string>
#include <vector>

namespace {

// Takes a recipe path, an output path and an optional quality.
int synthesise(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2 && arguments.size() != 3) throw tools::ToolError("usage: sndsynth RECIPE.txt OUT.ogg [QUALITY]");
    // Quality defaults to 0.4 and is passed unchanged to the Vorbis encoder.
    const float quality = arguments.size() == 3 ? std::stof(arguments[2]) : 0.4f;
    // The recipe path also names the origin in parse errors.
    const tools::RenderedSound sound = tools::renderRecipe(tools::readFile(arguments[0]), arguments[0]);
    tools::writeFile(arguments[1], tools::encodeOggVorbis(sound, quality));
    return 0;
}

}  // namespace

// The recipe is rendered and encoded entirely in memory before the output file is written.
int main(int argc, char** argv) { return tools::runTool("sndsynth", &synthesise, argc, argv); }
