// Laying out a whole text with JC_WFONT: a print rewrites positions, texture coordinates and
// colours only (the index pattern is made once by reserve). Measured without a renderer.

#include "engine/core/engine.h"
#include "engine/graphics/font.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

namespace {

// One glyph for each code from 32 to 126, each 12 by 14 with an advance of 13, placed on a grid of
// 16-pixel cells in the 256 by 256 page; for example, 'A' (65) sits at x = 16, y = 64.
std::string fontXml() {
    std::string xml = "<font><info face=\"bench\"/><common lineHeight=\"20\" base=\"16\" scaleW=\"256\" scaleH=\"256\"/><chars>";
    for (int code = 32; code < 127; ++code) {
        const int x = (code % 16) * 16;
        const int y = (code / 16) * 16;
        xml += "<char id=\"" + std::to_string(code) + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" width=\"12\" height=\"14\" xoffset=\"1\" yoffset=\"2\" xadvance=\"13\"/>";
    }
    xml += "</chars><kernings><kerning first=\"65\" second=\"86\" amount=\"-2\"/></kernings></font>";
    return xml;
}

void printSixHundredCharacters(benchmark::State& state) {
    QEL::gEngineCallbacks.renderer = nullptr;
    pugi::xml_document document;
    document.load_string(fontXml().c_str());
    QEL::JS_TEXTURE page;
    page.width = 256;
    page.height = 256;
    QEL::JC_WFONT font;
    // The text built below has exactly 600 characters, the same number given here.
    font.load(&document, &page, 600);
    std::wstring text;
    // Index 59, 119 and so on up to 599 is a line break, so the text is 10 lines of 59 letters
    // each, cycling through A to Z.
    for (int i = 0; i < 600; ++i) text += (i % 60 == 59) ? L'\n' : static_cast<wchar_t>(L'A' + i % 26);
    for (auto _ : state) {
        font.print(512, 384, L"%s", text.c_str());
        benchmark::DoNotOptimize(font.vertices().data());
    }
    // The items are characters, 600 per print, line breaks included.
    state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(printSixHundredCharacters);

}  // namespace
