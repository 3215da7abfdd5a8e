#pragma once
// Breaking a text into lines no wider than a width, for message boxes (in characters) and for
// labels (in font pixels).

#include <cstdint>
#include <string>
#include <string_view>

namespace os {

// Breaks every line of the text (lines end at '\n') at its spaces so that none is wider than
// `width`; the space a line ends at goes. A word wider than `width` on its own (a long path) is
// broken after its last '/' that fits (unless that leaves the line less than half full), else
// before the first character that does not fit.
// `widthOf(c)` is the width of one character (0 for bytes that only continue a character).
// The text as it stands for a width of 0 or less.
template <typename Char, typename WidthOf>
std::basic_string<Char> wrapLines(std::basic_string_view<Char> text, std::int64_t width, WidthOf widthOf) {
    using Text = std::basic_string<Char>;
    using View = std::basic_string_view<Char>;
    if (width <= 0) {
        return Text(text);
    }
    const auto measure = [&widthOf](View part) {
        std::int64_t sum = 0;
        for (const Char c : part) {
            sum += widthOf(c);
        }
        return sum;
    };
    Text result;
    Text line;
    std::int64_t lineWidth = 0;
    const auto endLine = [&]() {
        result += line;
        result += Char('\n');
        line.clear();
        lineWidth = 0;
    };
    const auto addWord = [&](View word) {
        const std::int64_t wordWidth = measure(word);
        const std::int64_t space = line.empty() ? 0 : widthOf(Char(' '));
        if (!line.empty() && lineWidth + space + wordWidth > width) {
            endLine();
        }
        if (!line.empty()) {
            line += Char(' ');
            lineWidth += space;
        }
        // What does not fit on a line of its own is broken.
        while (lineWidth + measure(word) > width) {
            std::size_t fits = 0;
            std::size_t afterSlash = 0;
            for (std::int64_t used = lineWidth; fits < word.size() && used + widthOf(word[fits]) <= width; ++fits) {
                used += widthOf(word[fits]);
                if (word[fits] == Char('/')) {
                    afterSlash = fits + 1;
                }
            }
            // After a '/' when that keeps at least half of what fits, so a path breaks at its
            // folders without leaving a short line.
            const std::size_t cut = afterSlash > 0 && afterSlash * 2 >= fits ? afterSlash : fits;
            if (cut == 0 && line.empty()) {
                break;  // not even one character fits: it stands alone
            }
            line += word.substr(0, cut);
            word.remove_prefix(cut);
            endLine();
        }
        line += word;
        lineWidth += measure(word);
    };

    while (true) {
        const std::size_t lineEnd = text.find(Char('\n'));
        View paragraph = text.substr(0, lineEnd);
        while (true) {
            const std::size_t gap = paragraph.find(Char(' '));
            addWord(paragraph.substr(0, gap));
            if (gap == View::npos) {
                break;
            }
            paragraph.remove_prefix(gap + 1);
        }
        if (lineEnd == View::npos) {
            result += line;
            return result;
        }
        endLine();
        text.remove_prefix(lineEnd + 1);
    }
}

}  // namespace os
