/*
 * Implements the shared text helpers: one splitting template, number readers and parsers that
 * ignore the process locale, printers built on std::to_chars, and a bounded wide printf-like
 * formatter. The C-string readers use strtod_l and strtoll_l with a cached "C" locale, while the
 * parse functions run a classic-imbued string stream. formatWideV walks the format, lets
 * readConversion parse each conversion, turns the matching argument into narrow digits with
 * integerArgument or realArgument, and sends everything through one WideWriter. That writer holds
 * the only output state: how much was written and whether anything was cut off. formatTime is
 * built on formatWide.
 */
#include "engine/core/text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

#include <locale.h>

namespace QEL {

namespace {

// Appends to the pieces already in the deque and never clears it. Trace of "a,,b," on ',' with
// drop set: "a" (found 1), "" (found 2), "b" (found 4), then start reaches the size, so there is
// no trailing empty piece. With drop clear the pieces are "a,", "," and "b,".
template <typename Delimiter>
void splitPieces(const std::string& text, const Delimiter& delimiter, std::size_t delimiterLength, bool drop,
                 std::deque<std::string>& pieces) {
    if (text.empty()) {
        return;
    }
    // An empty delimiter would be found at every start, and start would never move forward, so the
    // whole text is returned as one piece.
    if (delimiterLength == 0) {
        pieces.push_back(text);
        return;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t found = text.find(delimiter, start);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(start));
            return;
        }
        // With drop clear, the length is widened to take in the delimiter that was just found.
        pieces.push_back(text.substr(start, found - start + (drop ? 0 : delimiterLength)));
        start = found + delimiterLength;
    }
}

// The classic "C" locale as a C library handle, for strtod.
locale_t classicCLocale() {
    // Built once, on the first call, and shared by readFloat and readInt.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The base manipulator is std::dec by default; hexToInt passes std::hex.
template <typename T>
bool extract(const std::string& text, T& value, std::ios_base& (*base)(std::ios_base&) = std::dec) {
    std::istringstream stream(text);
    // The classic locale keeps a decimal comma or digit grouping from the global C++ locale out of
    // the parse.
    stream.imbue(std::locale::classic());
    T read{};
    stream >> base >> read;
    // Fails when no digits begin the text and when the number is out of range. The stream's own
    // saturated value is dropped, so the caller always gets 0 on failure.
    if (stream.fail()) {
        value = T{};
        return false;
    }
    value = read;
    return true;
}

template <typename Integer>
std::string integerText(Integer value) {
    // 24 characters hold any 64-bit integer: up to 20 digits plus a sign.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename Integer>
std::wstring integerWideText(Integer value) {
    // Digits and '-' are ASCII, so widening each char keeps its value.
    const std::string narrow = integerText(value);
    return std::wstring(narrow.begin(), narrow.end());
}

// Float to a 64-bit integer, truncated towards zero; saturates out of range, NaN gives 0.
long long saturatingTruncate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // 9223372036854775808.0 is 2^63, which a double holds exactly. Anything at or above it cannot
    // convert, while -2^63 itself does, hence the strict < below.
    if (value >= 9223372036854775808.0) {
        return std::numeric_limits<long long>::max();
    }
    if (value < -9223372036854775808.0) {
        return std::numeric_limits<long long>::min();
    }
    return static_cast<long long>(value);
}

// ---------------------------------------------------------------- formatWideV

struct Conversion {
    bool zeroPad = false;
    // 0 means no padding.
    std::size_t width = 0;
    int precision = -1;  // -1: none given
    wchar_t letter = 0;  // 0: the format ended inside the conversion
};

// Reads a run of decimal digits, saturating far above any useful width.
std::size_t readDigits(const wchar_t*& cursor) {
    std::size_t value = 0;
    while (*cursor >= L'0' && *cursor <= L'9') {
        // The cap of 1 << 20 keeps value * 10 from overflowing. An absurd width such as
        // "99999999999" stops at the cap, and padding then ends when the buffer fills.
        value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(*cursor - L'0'), 1u << 20);
        ++cursor;
    }
    return value;
}

// Parses the conversion after its '%'; leaves the cursor after the conversion letter.
Conversion readConversion(const wchar_t*& cursor) {
    Conversion conversion;
    if (*cursor == L'0') {
        conversion.zeroPad = true;
        ++cursor;
    }
    conversion.width = readDigits(cursor);
    if (*cursor == L'.') {
        ++cursor;
        // Precision is held to 64 so that realArgument's 400-character buffer always fits.
        conversion.precision = static_cast<int>(std::min<std::size_t>(readDigits(cursor), 64));
    }
    // The 'l' length modifier is accepted and ignored; argument kinds come from JS_FORMAT_ARG, not
    // from the format.
    if (*cursor == L'l') {
        ++cursor;
    }
    conversion.letter = *cursor;
    // The cursor stays on a terminator, so formatWideV's loop sees it and stops.
    if (*cursor != 0) {
        ++cursor;
    }
    return conversion;
}

// Bounded writer over the caller's buffer. Writes past capacity - 1 are refused and remembered as
// truncation.
class WideWriter {
public:
    // limit_ keeps one slot for the terminator and assumes capacity is at least 1, which
    // formatWideV checks first.
    WideWriter(wchar_t* destination, std::size_t capacity) : destination_(destination), limit_(capacity - 1) {}

    bool full() const { return written_ == limit_; }
    bool truncated() const { return truncated_; }
    std::int32_t written() const { return static_cast<std::int32_t>(written_); }
    void terminate() { destination_[written_] = 0; }

    void put(wchar_t character) {
        // Once the writer is full, every further character only sets truncated_, so callers can
        // keep writing and check once at the end.
        if (full()) {
            truncated_ = true;
            return;
        }
        destination_[written_++] = character;
    }

    void repeat(wchar_t character, std::size_t count) {
        for (std::size_t i = 0; i < count && !truncated_; ++i) {
            put(character);
        }
    }

    // Writes an optional sign and the digits right-aligned to the width; zero padding goes between
    // the sign and the digits, space padding before the sign.
    void field(const std::string& body, bool zeroPad, std::size_t width) {
        const bool negative = !body.empty() && body[0] == '-';
        // The padding counts the sign as part of the body. For "-42" at width 6, zero padding
        // gives "-00042" and space padding gives "   -42".
        const std::size_t padding = width > body.size() ? width - body.size() : 0;
        if (!zeroPad) {
            repeat(L' ', padding);
        }
        std::size_t index = 0;
        if (negative) {
            put(L'-');
            index = 1;
        }
        if (zeroPad) {
            repeat(L'0', padding);
        }
        for (; index < body.size(); ++index) {
            put(static_cast<wchar_t>(static_cast<unsigned char>(body[index])));
        }
    }

    void text(const wchar_t* value, std::size_t width) {
        std::size_t length = 0;
        while (value[length] != 0) {
            ++length;
        }
        repeat(L' ', width > length ? width - length : 0);
        for (std::size_t i = 0; i < length; ++i) {
            put(value[i]);
        }
    }

private:
    wchar_t* destination_;
    std::size_t limit_;
    std::size_t written_ = 0;
    bool truncated_ = false;
};

// The number an integer conversion prints, or false when the argument is not a number.
bool integerArgument(const JS_FORMAT_ARG& argument, bool asUnsigned, std::string& body) {
    switch (argument.kind()) {
    case JS_FORMAT_ARG::Kind::integer:
        // A signed value under %u is reinterpreted as 32-bit unsigned, so -1 prints "4294967295".
        // Values of the unsignedInteger kind print in full 64-bit form even under %d.
        body = asUnsigned ? integerText(static_cast<std::uint32_t>(argument.integer()))
                          : integerText(argument.integer());
        return true;
    case JS_FORMAT_ARG::Kind::unsignedInteger:
        body = integerText(argument.unsignedInteger());
        return true;
    case JS_FORMAT_ARG::Kind::real:
        // A real under %d is truncated: 3.9 gives "3", -3.9 gives "-3", and huge or NaN values
        // saturate or give 0 as saturatingTruncate does.
        body = integerText(saturatingTruncate(argument.real()));
        return true;
    case JS_FORMAT_ARG::Kind::text:
        break;
    }
    return false;
}

// The text of a %f conversion, or false when the argument is not a number. `finite` is cleared
// for infinity and NaN, which printf pads with spaces only.
bool realArgument(const JS_FORMAT_ARG& argument, int precision, std::string& body, bool& finite) {
    double value = 0.0;
    switch (argument.kind()) {
    case JS_FORMAT_ARG::Kind::integer:
        value = static_cast<double>(argument.integer());
        break;
    case JS_FORMAT_ARG::Kind::unsignedInteger:
        value = static_cast<double>(argument.unsignedInteger());
        break;
    case JS_FORMAT_ARG::Kind::real:
        value = argument.real();
        break;
    case JS_FORMAT_ARG::Kind::text:
        return false;
    }
    finite = std::isfinite(value);
    if (!finite) {
        body = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
        return true;
    }
    // Fixed notation of the largest double needs 309 digits before the point.
    char buffer[400];
    // The default precision of 6 matches printf. For example, 2.5 under %.2f gives "2.50".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      precision < 0 ? 6 : precision);
    body.assign(buffer, result.ptr);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- splitting

std::deque<std::string> splitByChar(const std::string& text, char delimiter, bool drop) {
    std::deque<std::string> pieces;
    // The deque overload appends, so this one starts from a fresh deque.
    splitByChar(text, delimiter, drop, pieces);
    return pieces;
}

void splitByChar(const std::string& text, char delimiter, bool drop, std::deque<std::string>& pieces) {
    splitPieces(text, delimiter, 1, drop, pieces);
}

std::deque<std::string> splitByString(const std::string& text, const std::string& delimiter, bool drop) {
    std::deque<std::string> pieces;
    splitByString(text, delimiter, drop, pieces);
    return pieces;
}

void splitByString(const std::string& text, const std::string& delimiter, bool drop,
                   std::deque<std::string>& pieces) {
    splitPieces(text, delimiter, delimiter.size(), drop, pieces);
}

// ---------------------------------------------------------------- text readers

float readFloat(const char* text) {
    if (text == nullptr) {
        return 0.0f;
    }
    // strtod_l skips leading white space and reads the longest numeric prefix, giving 0 when no
    // number begins the text.
    const double value = strtod_l(text, nullptr, classicCLocale());
    if (std::isnan(value)) {
        return 0.0f;
    }
    constexpr double largest = std::numeric_limits<float>::max();
    // The clamp turns infinities and over-large values into the largest finite float, so "1e40"
    // reads as the float maximum.
    return static_cast<float>(std::clamp(value, -largest, largest));
}

float readFloat(const std::string& text) {
    return readFloat(text.c_str());
}

std::int32_t readInt(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    // The 64-bit result is clamped to 32 bits, so "3000000000" reads as 2147483647.
    const long long value = strtoll_l(text, nullptr, 10, classicCLocale());
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

std::int32_t readInt(const std::string& text) {
    return readInt(text.c_str());
}

// ---------------------------------------------------------------- number and text conversions

bool parseInt(const std::string& text, std::int32_t& value) {
    return extract(text, value);
}

bool parseUnsigned(const std::string& text, std::uint32_t& value) {
    return extract(text, value);
}

bool parseFloat(const std::string& text, float& value) {
    return extract(text, value);
}

std::int32_t stringToInt(const std::string& text) {
    std::int32_t value = 0;
    // The success flag is ignored because extract already sets value to 0 on failure.
    parseInt(text, value);
    return value;
}

bool stringToBool(const std::string& text) {
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    // The fallback covers numeric text: "2" gives true, while "abc" and "" give false.
    return stringToInt(text) != 0;
}

bool readFlag(const char* text) {
    if (text == nullptr) {
        return false;
    }
    // An empty string's first character is its terminator, which falls to default.
    switch (text[0]) {
        case '1':
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return true;
        default:
            return false;
    }
}

std::int32_t hexToInt(const std::string& text) {
    std::int32_t value = 0;
    extract(text, value, std::hex);
    return value;
}

std::string intToString(std::int32_t value) {
    return integerText(value);
}

std::string unsignedToString(std::uint32_t value) {
    return integerText(value);
}

std::string floatToString(float value) {
    char buffer[32];
    // Six significant digits in general form, for example "-1.23457e+38", fit easily in 32
    // characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string boolToString(bool value) {
    return value ? "1" : "0";
}

std::wstring intToWString(std::int32_t value) {
    return integerWideText(value);
}

std::wstring unsignedToWString(std::uint32_t value) {
    return integerWideText(value);
}

void replaceBackslashes(std::string& text) {
    std::replace(text.begin(), text.end(), '\\', '/');
}

std::wstring utf8ToWide(const std::string& text) {
    return pugi::as_wide(text);
}

std::string wideToUtf8(const std::wstring& text) {
    return pugi::as_utf8(text);
}

// ---------------------------------------------------------------- wide formatting

std::int32_t formatWideV(wchar_t* destination, std::size_t capacity, const wchar_t* format,
                         std::span<const JS_FORMAT_ARG> arguments) {
    if (format == nullptr || destination == nullptr || capacity == 0) {
        return 0;
    }
    WideWriter writer(destination, capacity);
    std::size_t nextArgument = 0;
    // Hands out the arguments in order, and null once the list is used up, so a conversion without
    // an argument writes nothing.
    const auto takeArgument = [&]() -> const JS_FORMAT_ARG* {
        return nextArgument < arguments.size() ? &arguments[nextArgument++] : nullptr;
    };

    const wchar_t* cursor = format;
    while (*cursor != 0) {
        // Checked before each format character. With capacity 4, "abc" returns 3, but "abcd" finds
        // the writer full at 'd' and returns -1.
        if (writer.full() || writer.truncated()) {
            writer.terminate();
            return -1;
        }
        if (*cursor != L'%') {
            writer.put(*cursor++);
            continue;
        }
        ++cursor;
        if (*cursor == L'%') {
            writer.put(L'%');
            ++cursor;
            continue;
        }
        const Conversion conversion = readConversion(cursor);
        std::string body;
        switch (conversion.letter) {
        // A lone '%' at the end of the format writes nothing.
        case 0:
            break;
        case L'd':
        case L'i':
        case L'u':
            if (const JS_FORMAT_ARG* argument = takeArgument();
                argument != nullptr && integerArgument(*argument, conversion.letter == L'u', body)) {
                writer.field(body, conversion.zeroPad, conversion.width);
            }
            break;
        case L'f': {
            const JS_FORMAT_ARG* argument = takeArgument();
            bool finite = true;
            if (argument != nullptr && realArgument(*argument, conversion.precision, body, finite)) {
                // Zero padding is dropped for "inf" and "nan", as printf pads them with spaces.
                writer.field(body, conversion.zeroPad && finite, conversion.width);
            }
            break;
        }
        case L's':
            if (const JS_FORMAT_ARG* argument = takeArgument();
                argument != nullptr && argument->kind() == JS_FORMAT_ARG::Kind::text) {
                // Characters already written stay in the buffer, but the result is 0.
                if (argument->text() == nullptr) {
                    writer.terminate();
                    return 0;
                }
                writer.text(argument->text(), conversion.width);
            }
            break;
        default:
            // An unknown letter consumes no argument.
            writer.put(conversion.letter);
            break;
        }
    }
    writer.terminate();
    // Truncation can happen inside the last field, after the loop's own check, so it is tested
    // again here.
    return writer.truncated() ? -1 : writer.written();
}

std::wstring formatTime(float seconds) {
    // Example: 3725.9 s truncates to 3725, which is 1 h, 2 min and 5 s, giving "01:02:05"; 65 s
    // gives "01:05". The largest saturated value needs 16 hour digits, well inside 48 characters.
    const long long whole = std::max<long long>(saturatingTruncate(seconds), 0);
    const long long hours = whole / 3600;
    const long long minutes = (whole % 3600) / 60;
    const long long rest = whole % 60;
    wchar_t buffer[48];
    if (hours == 0) {
        formatWide(buffer, std::size(buffer), L"%02i:%02i", minutes, rest);
    } else {
        formatWide(buffer, std::size(buffer), L"%02i:%02i:%02i", hours, minutes, rest);
    }
    return buffer;
}

}  // namespace QEL
