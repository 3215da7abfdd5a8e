#pragma once
// Text helpers shared by every subsystem: splitting, number readers and conversions, UTF-8 and
// wide text, the engine's wide formatter and the time text.
//
// All number reading and printing is independent of the process locale (classic "C" rules), and
// no input text, however long or malformed, reaches undefined behaviour: integers saturate,
// failed extractions give 0.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>

namespace QEL {

// ---------------------------------------------------------------- splitting

// Cuts the text at every delimiter from the left. Two delimiters in a row give an empty piece, a
// leading delimiter an empty first piece, a trailing delimiter no empty last piece; the empty text
// gives no piece. With `drop` clear every piece but the last keeps its delimiter at its end.
std::deque<std::string> splitByChar(const std::string& text, char delimiter, bool drop = true);
void splitByChar(const std::string& text, char delimiter, bool drop, std::deque<std::string>& pieces);

// The same with a delimiter of several characters ("::" for commands). An empty delimiter cuts
// nothing: the whole text is one piece.
std::deque<std::string> splitByString(const std::string& text, const std::string& delimiter, bool drop = true);
void splitByString(const std::string& text, const std::string& delimiter, bool drop,
                   std::deque<std::string>& pieces);

// ---------------------------------------------------------------- text readers
// The value readers of the XML forms: leading white space is skipped and the longest number
// prefix is read, so a text that does not start with a number reads as 0. Integers saturate at
// the 32-bit range; floats saturate at the float range, and "nan" reads as 0.

float readFloat(const char* text);
float readFloat(const std::string& text);
std::int32_t readInt(const char* text);
std::int32_t readInt(const std::string& text);

// ---------------------------------------------------------------- number and text conversions
// Stream extraction: leading white space skipped, reading stops at the first character that
// cannot continue the number ("12abc" gives 12, "3.75" gives integer 3). A text that does not
// begin with a number, or a number out of the type's range, fails. Unsigned extraction of a
// negative number wraps, as streams do.

bool parseInt(const std::string& text, std::int32_t& value);      // value 0 on failure
bool parseUnsigned(const std::string& text, std::uint32_t& value);  // value 0 on failure
bool parseFloat(const std::string& text, float& value);            // value 0 on failure

std::int32_t stringToInt(const std::string& text);  // 0 on failure
// "true" gives true, "false" false (exact, case-sensitive), anything else stringToInt != 0.
bool stringToBool(const std::string& text);
// The XML flag form: true when the first character is 1, T, t, Y or y (false for null or empty).
bool readFlag(const char* text);
// Hexadecimal stream extraction ("ff", "0x1F"); 0 when it fails.
std::int32_t hexToInt(const std::string& text);

std::string intToString(std::int32_t value);
std::string unsignedToString(std::uint32_t value);
// General notation with six significant digits, trailing zeros dropped: 0.5 gives "0.5", 2.0
// gives "2", 1e-05 and 1e+06 are written in scientific form.
std::string floatToString(float value);
std::string boolToString(bool value);  // "1" or "0"
std::wstring intToWString(std::int32_t value);
std::wstring unsignedToWString(std::uint32_t value);

// Replaces every '\' by '/', in place.
void replaceBackslashes(std::string& text);

// UTF-8 <-> wide text (wchar_t holds one code point). Invalid UTF-8 sequences are skipped.
std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);

// ---------------------------------------------------------------- wide formatting

// One argument of formatWideV. Numbers convert between their kinds where a conversion asks for
// another (a float under %d is truncated with saturation); a text never prints as a number nor a
// number as a text.
class JS_FORMAT_ARG {
public:
    enum class Kind { integer, unsignedInteger, real, text };

    JS_FORMAT_ARG(int value) : kind_(Kind::integer), integer_(value) {}
    JS_FORMAT_ARG(long value) : kind_(Kind::integer), integer_(value) {}
    JS_FORMAT_ARG(long long value) : kind_(Kind::integer), integer_(value) {}
    JS_FORMAT_ARG(unsigned value) : kind_(Kind::unsignedInteger), unsigned_(value) {}
    JS_FORMAT_ARG(unsigned long value) : kind_(Kind::unsignedInteger), unsigned_(value) {}
    JS_FORMAT_ARG(unsigned long long value) : kind_(Kind::unsignedInteger), unsigned_(value) {}
    JS_FORMAT_ARG(double value) : kind_(Kind::real), real_(value) {}
    // The text must outlive the call; a null pointer ends formatting under %s.
    JS_FORMAT_ARG(const wchar_t* value) : kind_(Kind::text), text_(value) {}
    JS_FORMAT_ARG(const std::wstring& value) : kind_(Kind::text), text_(value.c_str()) {}

    Kind kind() const { return kind_; }
    long long integer() const { return integer_; }
    unsigned long long unsignedInteger() const { return unsigned_; }
    double real() const { return real_; }
    const wchar_t* text() const { return text_; }

private:
    Kind kind_;
    union {
        long long integer_;
        unsigned long long unsigned_;
        double real_;
        const wchar_t* text_;
    };
};

// Writes the format into the destination, at most capacity - 1 characters and always a
// terminating 0. The format language:
//   %%            a percent sign
//   %[0][w][.p][l]d, i, u   an integer in decimal, right-aligned to width w; '0' pads with zeros
//                           (after a minus sign); u writes the value as unsigned
//   %[0][w][.p]f  a number in fixed notation with p decimals (6 by default)
//   %[w]s         a wide text, right-aligned to width w with spaces
//   %X (any other letter) the letter itself
// A conversion without its argument (the list is shorter than the format asks) writes nothing.
// Returns the number of characters written; 0 for a null format, a null destination or a
// capacity of 0, and for a null %s text (formatting ends there); -1 when the destination filled
// up before the whole format was written.
std::int32_t formatWideV(wchar_t* destination, std::size_t capacity, const wchar_t* format,
                         std::span<const JS_FORMAT_ARG> arguments);

template <typename... Arguments>
std::int32_t formatWide(wchar_t* destination, std::size_t capacity, const wchar_t* format,
                        const Arguments&... arguments) {
    const JS_FORMAT_ARG list[sizeof...(Arguments) + 1] = {JS_FORMAT_ARG(arguments)..., JS_FORMAT_ARG(0)};
    return formatWideV(destination, capacity, format,
                       std::span<const JS_FORMAT_ARG>(list, sizeof...(Arguments)));
}

// "MM:SS" below an hour, "HH:MM:SS" from an hour on; every field at least two digits. The seconds
// are truncated towards zero; negative or NaN seconds count as 0.
std::wstring formatTime(float seconds);

}  // namespace QEL
