/*
 * Checks the engine's text helpers with literal inputs: splitting into deques, number readers that
 * take a numeric prefix and ignore the global C++ and C locales, stricter parsers that report
 * success, conversions between strings, numbers, UTF-8 and wide text, the printf-like formatWide,
 * time formatting and the fatal load error. The format template wraps formatWide in a
 * sentinel-filled buffer so each test sees both the returned count and what was written. The two
 * locale tests change a process-wide locale and set it back at the end.
 */
#include "engine/core/fatal_error.h"
#include "engine/core/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace {

using Pieces = std::deque<std::string>;

TEST(Split, ByCharKeepsEmptyPiecesButNoTrailingOne) {
    struct Case {
        std::string text;
        bool drop;
        Pieces expected;
    };
    // With drop, delimiters are removed; leading and doubled ones make empty pieces but a trailing
    // one adds none. Without drop, each delimiter stays on the end of its piece.
    const std::vector<Case> cases = {
        {"", true, {}},
        {"a", true, {"a"}},
        {"1 2 3", true, {"1", "2", "3"}},
        {"1  2", true, {"1", "", "2"}},
        {" 1", true, {"", "1"}},
        {"1 2 ", true, {"1", "2"}},
        {" ", true, {""}},
        {"1 2 ", false, {"1 ", "2 "}},
        {"1  2", false, {"1 ", " ", "2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QEL::splitByChar(c.text, ' ', c.drop), c.expected) << '"' << c.text << '"';
    }
}

TEST(Split, AppendsToTheCallersQueue) {
    // The queue overload appends after existing entries rather than replacing them.
    Pieces pieces = {"x"};
    QEL::splitByChar("a|b", '|', true, pieces);
    EXPECT_EQ(pieces, (Pieces{"x", "a", "b"}));
}

TEST(Split, ByStringRemovesTheWholeDelimiter) {
    EXPECT_EQ(QEL::splitByString("gameplay::process::fill", "::"), (Pieces{"gameplay", "process", "fill"}));
    // Four colons are two delimiters with an empty piece between them; the trailing one adds
    // nothing.
    EXPECT_EQ(QEL::splitByString("a::::b::", "::"), (Pieces{"a", "", "b"}));
    EXPECT_EQ(QEL::splitByString("::a", "::"), (Pieces{"", "a"}));
    EXPECT_EQ(QEL::splitByString("a::b", "::", false), (Pieces{"a::", "b"}));
    // A delimiter longer than the text, or an empty one, returns the text as one piece.
    EXPECT_EQ(QEL::splitByString("a:b", ":::"), (Pieces{"a:b"}));
    EXPECT_EQ(QEL::splitByString("", "::"), Pieces{});
    EXPECT_EQ(QEL::splitByString("abc", ""), (Pieces{"abc"}));
}

TEST(TextReaders, ReadNumberPrefixesAndSaturate) {
    EXPECT_FLOAT_EQ(QEL::readFloat("2.5"), 2.5f);
    // Leading spaces are skipped and reading stops at the first character that cannot continue the
    // number.
    EXPECT_FLOAT_EQ(QEL::readFloat("  -1.25e1xyz"), -12.5f);
    EXPECT_EQ(QEL::readFloat("abc"), 0.0f);
    EXPECT_EQ(QEL::readFloat(""), 0.0f);
    EXPECT_EQ(QEL::readFloat(nullptr), 0.0f);
    // NaN reads as 0, while out-of-range and infinite values clamp to the largest finite float.
    EXPECT_EQ(QEL::readFloat("nan"), 0.0f);
    EXPECT_EQ(QEL::readFloat("1e300"), std::numeric_limits<float>::max());
    EXPECT_EQ(QEL::readFloat("-inf"), -std::numeric_limits<float>::max());

    EXPECT_EQ(QEL::readInt("42"), 42);
    EXPECT_EQ(QEL::readInt(" -7px"), -7);
    // readInt stops at the decimal point rather than rounding.
    EXPECT_EQ(QEL::readInt("3.9"), 3);
    EXPECT_EQ(QEL::readInt("x1"), 0);
    EXPECT_EQ(QEL::readInt("99999999999999999999999"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(QEL::readInt("-99999999999"), std::numeric_limits<std::int32_t>::min());
}

// A decimal comma and digit grouping, as many user locales have.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(TextReaders, IgnoreTheStreamsGlobalLocale) {
    // std::locale takes ownership of the facet made with new; the old global is kept to restore
    // it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    float value = 0.0f;
    EXPECT_TRUE(QEL::parseFloat("0.5", value));
    EXPECT_FLOAT_EQ(value, 0.5f);
    // Grouping is ignored too: 1.234 is read as 1, not 1234.
    EXPECT_EQ(QEL::stringToInt("1.234"), 1);
    EXPECT_EQ(QEL::floatToString(0.5f), "0.5");
    // EXPECT does not return on failure, so this restore still runs after a failing check.
    std::locale::global(previous);
}

TEST(TextReaders, IgnoreTheCLocale) {
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    // Either locale switches LC_NUMERIC to a decimal comma where installed; without them the test
    // is skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
        GTEST_SKIP() << "no C locale with a decimal comma installed";
    }
    EXPECT_FLOAT_EQ(QEL::readFloat("0.5"), 0.5f);
    std::setlocale(LC_ALL, previousC.c_str());
}

TEST(Conversions, StreamExtraction) {
    struct Case {
        std::string text;
        bool intOk;
        std::int32_t intValue;
        bool floatOk;
        float floatValue;
    };
    // Both parsers read a prefix and succeed if any digits were read, storing 0 on failure.
    // 99999999999 overflows int32 but not float; 1e60 gives int 1, stopping at 'e', and overflows
    // float.
    const std::vector<Case> cases = {
        {"12abc", true, 12, true, 12.0f},
        {"3.75", true, 3, true, 3.75f},
        {"  -8", true, -8, true, -8.0f},
        {"+5", true, 5, true, 5.0f},
        {"abc", false, 0, false, 0.0f},
        {"", false, 0, false, 0.0f},
        {"99999999999", false, 0, true, 99999999999.0f},
        {"1e60", true, 1, false, 0.0f},
        {"nan", false, 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        // Starting at 77 tells a failed parse that stores 0 apart from one that writes nothing.
        std::int32_t integer = 77;
        float real = 77.0f;
        EXPECT_EQ(QEL::parseInt(c.text, integer), c.intOk) << c.text;
        EXPECT_EQ(integer, c.intValue) << c.text;
        EXPECT_EQ(QEL::parseFloat(c.text, real), c.floatOk) << c.text;
        EXPECT_FLOAT_EQ(real, c.floatValue) << c.text;
        // stringToInt returns what parseInt stores, 0 on failure.
        EXPECT_EQ(QEL::stringToInt(c.text), c.intValue) << c.text;
    }

    std::uint32_t unsignedValue = 1;
    EXPECT_TRUE(QEL::parseUnsigned("4294967295", unsignedValue));
    EXPECT_EQ(unsignedValue, 4294967295u);
    // One past the largest 32-bit unsigned value fails and stores 0.
    EXPECT_FALSE(QEL::parseUnsigned("4294967296", unsignedValue));
    EXPECT_EQ(unsignedValue, 0u);
}

TEST(Conversions, BoolsHexAndTexts) {
    EXPECT_TRUE(QEL::stringToBool("true"));
    EXPECT_FALSE(QEL::stringToBool("false"));
    // Only the exact lowercase word true counts; other text is read as a number, with nonzero
    // meaning true.
    EXPECT_FALSE(QEL::stringToBool("TRUE"));
    EXPECT_TRUE(QEL::stringToBool("2"));
    EXPECT_FALSE(QEL::stringToBool("0"));

    EXPECT_EQ(QEL::hexToInt("ff"), 255);
    // hexToInt reads a prefix of hex digits in either case.
    EXPECT_EQ(QEL::hexToInt("1Fzz"), 31);
    EXPECT_EQ(QEL::hexToInt("zz"), 0);
    // Ten hex digits exceed 32 bits and give 0.
    EXPECT_EQ(QEL::hexToInt("FFFFFFFFFF"), 0);

    EXPECT_EQ(QEL::intToString(-42), "-42");
    EXPECT_EQ(QEL::unsignedToString(4294967295u), "4294967295");
    EXPECT_EQ(QEL::boolToString(true), "1");
    EXPECT_EQ(QEL::intToWString(-5), L"-5");
    EXPECT_EQ(QEL::unsignedToWString(7u), L"7");

    // floatToString keeps six significant digits and switches to exponent form for large or small
    // values, as %g does.
    EXPECT_EQ(QEL::floatToString(0.5f), "0.5");
    EXPECT_EQ(QEL::floatToString(2.0f), "2");
    EXPECT_EQ(QEL::floatToString(2.75f), "2.75");
    EXPECT_EQ(QEL::floatToString(1234567.0f), "1.23457e+06");
    EXPECT_EQ(QEL::floatToString(0.00001f), "1e-05");
    EXPECT_EQ(QEL::floatToString(0.0001f), "0.0001");

    std::string path = "data\\share\\main";
    QEL::replaceBackslashes(path);
    EXPECT_EQ(path, "data/share/main");
}

TEST(Conversions, Utf8AndWide) {
    const std::string utf8 = "Ошибка €𝄞";
    const std::wstring wide = QEL::utf8ToWide(utf8);
    // Nine code points give nine wchar_t, including U+1D11E above the 16-bit range, so each code
    // point fits in one wchar_t here.
    ASSERT_EQ(wide.size(), 9u);
    EXPECT_EQ(wide[0], L'\u041E');
    EXPECT_EQ(wide[8], static_cast<wchar_t>(0x1D11E));
    EXPECT_EQ(QEL::wideToUtf8(wide), utf8);
}

// formatWideV through its variadic front end, into a buffer of the given capacity.
template <typename... Arguments>
std::wstring format(std::size_t capacity, const wchar_t* text, std::int32_t& result, const Arguments&... arguments) {
    // One extra cell for the terminator; the '#' fill shows any cell formatWide left unwritten.
    std::vector<wchar_t> buffer(capacity + 1, L'#');
    result = QEL::formatWide(buffer.data(), capacity, text, arguments...);
    // With capacity 0 nothing is written, so the buffer holds no terminator to read.
    return capacity == 0 ? std::wstring() : std::wstring(buffer.data());
}

TEST(FormatWide, Conversions) {
    std::int32_t result = 0;
    EXPECT_EQ(format(64, L"%05d", result, 42), L"00042");
    // The result counts the characters written, without the terminator.
    EXPECT_EQ(result, 5);
    EXPECT_EQ(format(64, L"%3s", result, L"x"), L"  x");
    EXPECT_EQ(format(64, L"100%%", result), L"100%");
    EXPECT_EQ(format(64, L"%i|%3d", result, 7, 8), L"7|  8");
    EXPECT_EQ(format(64, L"%-d", result, 9), L"-d");  // '-' is no flag: it is copied like a letter
    EXPECT_EQ(format(64, L"%ld %lu", result, 12L, 13u), L"12 13");
    // An unknown conversion letter is copied as is, and any width before it is dropped.
    EXPECT_EQ(format(64, L"a%qb", result), L"aqb");
    EXPECT_EQ(format(64, L"%05q", result), L"q");
    EXPECT_EQ(format(64, L"%s and %s", result, std::wstring(L"cats"), L"dogs"), L"cats and dogs");
    EXPECT_EQ(format(64, L"%.2f|%f|%08.3f|%5.1f", result, 3.14159, 0.5f, -2.5, 1.25), L"3.14|0.500000|-002.500|  1.2");
    // Arguments convert to the type the conversion asks for: %d truncates 3.9 and %f widens 2.
    EXPECT_EQ(format(64, L"%d", result, 3.9), L"3");
    EXPECT_EQ(format(64, L"%f", result, 2), L"2.000000");
    // A lone % at the end prints nothing.
    EXPECT_EQ(format(64, L"end%", result), L"end");
}

TEST(FormatWide, NegativesAndUnsigned) {
    std::int32_t result = 0;
    EXPECT_EQ(format(64, L"%d", result, -42), L"-42");
    // Zero padding goes after the sign, and the width counts the sign.
    EXPECT_EQ(format(64, L"%05d", result, -42), L"-0042");
    EXPECT_EQ(format(64, L"%5d", result, -42), L"  -42");
    EXPECT_EQ(format(64, L"%d", result, std::numeric_limits<std::int32_t>::min()), L"-2147483648");
    // %u reads -1 as the 32-bit unsigned value.
    EXPECT_EQ(format(64, L"%u", result, -1), L"4294967295");
    EXPECT_EQ(format(64, L"%u", result, 4294967295u), L"4294967295");
}

TEST(FormatWide, MissingOrMismatchedArgumentsPrintNothing) {
    std::int32_t result = 0;
    // Missing arguments print nothing, but the six literal brackets still count.
    EXPECT_EQ(format(64, L"[%d][%s][%f]", result), L"[][][]");
    EXPECT_EQ(result, 6);
    EXPECT_EQ(format(64, L"%d/%d", result, 3), L"3/");
    // Arguments are matched by position: 5 cannot serve %s and L"x" cannot serve %d, so both print
    // nothing.
    EXPECT_EQ(format(64, L"[%s][%d]", result, 5, L"x"), L"[][]");
}

TEST(FormatWide, CapacityNullsAndOverflow) {
    std::int32_t result = 0;
    wchar_t untouched[2] = {L'#', 0};
    // Capacity 0 writes nothing at all, not even a terminator.
    EXPECT_EQ(QEL::formatWide(untouched, 0, L"abc"), 0);
    EXPECT_EQ(untouched[0], L'#');
    EXPECT_EQ(QEL::formatWide(untouched, 2, nullptr), 0);
    EXPECT_EQ(QEL::formatWide(nullptr, 5, L"abc"), 0);

    // Capacity counts the terminator: 4 holds three characters, and longer output is cut and
    // reported as -1.
    EXPECT_EQ(format(4, L"abc", result), L"abc");
    EXPECT_EQ(result, 3);
    EXPECT_EQ(format(4, L"abcd", result), L"abc");
    EXPECT_EQ(result, -1);
    // Padding is cut the same way.
    EXPECT_EQ(format(4, L"%5d", result, 1), L"   ");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(format(1, L"a", result), L"");
    EXPECT_EQ(result, -1);
    // A width too large to read still pads up to the capacity and returns -1.
    EXPECT_EQ(format(8, L"%99999999999999999999d", result, 1), L"       ");
    EXPECT_EQ(result, -1);

    // A null string argument prints nothing.
    EXPECT_EQ(format(64, L"ab%sc", result, static_cast<const wchar_t*>(nullptr)), L"ab");
    EXPECT_EQ(result, 0);
}

TEST(FormatTime, MinutesBelowAnHourHoursFromThere) {
    struct Case {
        float seconds;
        std::wstring expected;
    };
    // Seconds are truncated, so 75.9 gives 01:15; hours appear from 3600 s and do not wrap;
    // negatives and NaN give 00:00. 1e30 clamps to the largest int64 count of seconds,
    // 9223372036854775807, which is 2562047788015215 hours, 30 minutes and 7 seconds.
    const std::vector<Case> cases = {
        {0.0f, L"00:00"},         {75.9f, L"01:15"},       {3599.5f, L"59:59"},
        {3600.0f, L"01:00:00"},   {3725.0f, L"01:02:05"},  {360000.0f, L"100:00:00"},
        {-5.0f, L"00:00"},        {std::nanf(""), L"00:00"}, {1e30f, L"2562047788015215:30:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QEL::formatTime(c.seconds), c.expected) << c.seconds;
    }
}

TEST(FatalLoadError, TextHasTheTwoLines) {
    // Two lines, with the file name quoted in the first.
    EXPECT_EQ(QEL::fatalLoadErrorText("game.xml"),
              "Ошибка загрузки \"game.xml\".\n"
              "Файл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел");
}

TEST(FatalLoadErrorDeathTest, ReportsAndExitsWithMinusOne) {
    // The threadsafe style re-executes the test binary to run the statement in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // setenv inside the statement changes only the child; 255 is -1 in the low 8 bits, and the
    // pattern expects the path, a colon and the first message line, with the dot escaped for the
    // regex.
    EXPECT_EXIT(
        {
            setenv("QUELMAR_NO_DIALOGS", "1", 1);
            QEL::fatalLoadError("data/share/main/other screen_loading.xml");
        },
        testing::ExitedWithCode(255),
        "data/share/main/other screen_loading.xml: Ошибка загрузки \"data/share/main/other screen_loading.xml\"\\.");
}

}  // namespace
