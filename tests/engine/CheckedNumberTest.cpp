// The checked reader for numbers in outside text. Every expected value is the
// decimal number the text spells, rounded to the nearest double (as the
// compiler rounds the same literal), or what the rules say for text beyond a
// double's range: infinity of the sign above it, zero of the sign below.

#include <gtest/gtest.h>

#include "engine/CheckedNumber.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const std::string zeros (5000, '0');
const std::string nines (5000, '9');

// Equal as values, with the same sign for zeros; NaN equals NaN.
bool same (double a, double b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);
    return a == b && std::signbit (a) == std::signbit (b);
}

struct DoubleCase
{
    std::string text;
    double decimal;     // Syntax::decimal
    double scientific;  // Syntax::scientific
};

const DoubleCase doubleCases[] = {
    // Signs, points, blanks and what ends the number.
    { "0", 0.0, 0.0 },
    { "42", 42.0, 42.0 },
    { "-42", -42.0, -42.0 },
    { "+42", 42.0, 42.0 },
    { "-0", -0.0, -0.0 },
    { "97.5", 97.5, 97.5 },
    { ".5", 0.5, 0.5 },
    { "-.5", -0.5, -0.5 },
    { "2.", 2.0, 2.0 },
    { "1.2.3", 1.2, 1.2 },
    { "4.2:1", 4.2, 4.2 },
    { "1,5", 1.0, 1.0 },
    { "1 000", 1.0, 1.0 },
    { " \t\r\n\v\f7.25 ", 7.25, 7.25 },
    { "\xc2\xa0" "7", 0.0, 0.0 },            // a no-break space is not a blank
    { "4.5\xe2\x82\xac", 4.5, 4.5 },         // "4.5€"
    { "0.1", 0.1, 0.1 },
    { "9007199254740993", 9007199254740992.0, 9007199254740992.0 }, // 2^53 + 1: the tie goes to the even neighbour
    // Not numbers.
    { "", 0.0, 0.0 },
    { "abc", 0.0, 0.0 },
    { ".", 0.0, 0.0 },
    { ",", 0.0, 0.0 },
    { "-", 0.0, 0.0 },
    { "+.", 0.0, 0.0 },
    { "- 1", 0.0, 0.0 },
    { "--1", 0.0, 0.0 },
    { "e5", 0.0, 0.0 },
    { ".e5", 0.0, 0.0 },
    { "\xd9\xa3", 0.0, 0.0 },                // an Arabic-Indic three
    // Exponents, only where allowed.
    { "1.2e0", 1.2, 1.2 },
    { "1e3", 1.0, 1000.0 },
    { "1.5E+2", 1.5, 150.0 },
    { "25e-1", 25.0, 2.5 },
    { "1e-05", 1.0, 0.00001 },
    { "-2.5e-3x", -2.5, -0.0025 },
    { "1e", 1.0, 1.0 },                      // no exponent digits: no exponent
    { "1e+", 1.0, 1.0 },
    { "1e-x", 1.0, 1.0 },
    { "1e 5", 1.0, 1.0 },
    { "1.7976931348623157e308", 1.7976931348623157, 1.7976931348623157e308 },
    { "1.8e308", 1.8, inf },
    { "4.9406564584124654e-324", 4.9406564584124654, 4.9406564584124654e-324 }, // the smallest double
    { "2e-324", 2.0, 0.0 },                   // nearer to 0 than to the smallest double
    // Exponents and digit runs of any length.
    { "1e99999999999", 1.0, inf },
    { "-1e99999999999", -1.0, -inf },
    { "1e-99999999999", 1.0, 0.0 },
    { "-1e-99999999999", -1.0, -0.0 },
    { "1e" + nines, 1.0, inf },
    { "0e99999999999", 0.0, 0.0 },
    { "1" + zeros, inf, inf },                // 10^5000
    { "-1" + zeros + ".5", -inf, -inf },
    { "0." + zeros + "1", 0.0, 0.0 },         // 10^-5001
    { "-0." + zeros + "1", -0.0, -0.0 },
    { zeros + "7.5", 7.5, 7.5 },
    { "1." + zeros + "1", 1.0, 1.0 },
    { "0." + zeros + "25e5001", 0.0, 2.5 },   // 25 x 10^-5002 x 10^5001
    { "1" + zeros + "e-5000", inf, 1.0 },
    { "0." + nines, 1.0, 1.0 },               // rounds up to 1
    // Words: numbers only with the scientific syntax, as the framework reads them.
    { "inf", 0.0, inf },
    { "-inf", 0.0, -inf },
    { "+INF", 0.0, inf },
    { "Infinity", 0.0, inf },
    { "in", 0.0, 0.0 },
    { "nan", 0.0, nan },
    { "-NaN", 0.0, nan },
    { "na", 0.0, 0.0 },
    { " inf", 0.0, inf },
    { "- inf", 0.0, 0.0 },
};

struct IntCase
{
    std::string text;
    int value;
};

const IntCase intCases[] = {
    { "0", 0 },
    { "42", 42 },
    { "-42", -42 },
    { "+42", 42 },
    { " \t\n7", 7 },
    { "12.9", 12 },
    { "12e3", 12 },
    { "432abc", 432 },
    { "", 0 },
    { "abc", 0 },
    { "-", 0 },
    { "- 1", 0 },
    { ".5", 0 },
    { "2147483647", 2147483647 },
    { "2147483648", 2147483647 },
    { "4294967296", 2147483647 },             // not wrapped round to 0
    { "-2147483648", -2147483647 - 1 },
    { "-2147483649", -2147483647 - 1 },
    { "-6442450944", -2147483647 - 1 },
    { nines, 2147483647 },
    { "-" + nines, -2147483647 - 1 },
    { zeros + "12", 12 },
    { "-" + zeros + "12", -12 },
};

std::string shown (const std::string& text)
{
    return text.size() > 40 ? text.substr (0, 20) + "...(" + std::to_string (text.size()) + " bytes)" : text;
}
} // namespace

TEST (CheckedNumber, LeadingDoubleTable)
{
    using CheckedNumber::Syntax;

    for (const auto& c : doubleCases)
    {
        const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
        const double decimal = CheckedNumber::leadingDouble (text, Syntax::decimal);
        const double scientific = CheckedNumber::leadingDouble (text, Syntax::scientific);
        EXPECT_TRUE (same (decimal, c.decimal)) << "\"" << shown (c.text) << "\" decimal: " << decimal;
        EXPECT_TRUE (same (scientific, c.scientific)) << "\"" << shown (c.text) << "\" scientific: " << scientific;
    }
}

TEST (CheckedNumber, LeadingIntTable)
{
    for (const auto& c : intCases)
    {
        const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
        EXPECT_EQ (CheckedNumber::leadingInt (text), c.value) << "\"" << shown (c.text) << "\"";
    }
}

TEST (CheckedNumber, LeadingNumberIsNothingWithoutDigits)
{
    // A number as the scientific syntax reads it, but only when the text
    // starts with digits: the words name no number a person would type.
    struct Case { std::string text; std::optional<double> value; };
    const Case cases[] = {
        { "-12.5 dB", -12.5 },
        { " +3", 3.0 },
        { "0", 0.0 },
        { "-0", -0.0 },
        { ".5x", 0.5 },
        { "2.5e2", 250.0 },
        { "1e", 1.0 },
        { "1" + zeros, inf },
        { "-1e99999999999", -inf },
        { "", std::nullopt },
        { " ", std::nullopt },
        { "abc", std::nullopt },
        { "dB 3", std::nullopt },
        { ".", std::nullopt },
        { "-", std::nullopt },
        { "- 1", std::nullopt },
        { "e5", std::nullopt },
        { "inf", std::nullopt },
        { "-Infinity", std::nullopt },
        { "nan", std::nullopt },
        { "+NaN", std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
        const auto value = CheckedNumber::leadingNumber (text);
        ASSERT_EQ (value.has_value(), c.value.has_value()) << "\"" << shown (c.text) << "\"";
        if (value.has_value())
        {
            EXPECT_TRUE (same (*value, *c.value)) << "\"" << shown (c.text) << "\": " << *value;
        }
    }
}
