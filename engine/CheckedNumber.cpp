#include "engine/CheckedNumber.h"

#include <charconv>
#include <limits>
#include <type_traits>

namespace
{
    static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>,
                   "the readers walk the string's own UTF-8 bytes");

    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    // The blanks the framework skips in the C locale, whatever locale the
    // host has set.
    bool isBlank (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

    bool startsWithWordIgnoringCase (const char* s, const char* word) noexcept
    {
        for (; *word != 0; ++s, ++word)
            if ((*s | 0x20) != *word)
                return false;
        return true;
    }

    // After the blanks and the sign: the first non-blank character, with the
    // sign noted.
    const char* skipBlanksAndSign (const char* s, bool& negative) noexcept
    {
        while (isBlank (*s))
            ++s;

        negative = *s == '-';
        if (*s == '-' || *s == '+')
            ++s;

        return s;
    }

    // Adds a digit to a magnitude that saturates at limit instead of
    // overflowing; limit * 10 + 9 must fit a long long.
    long long withDigit (long long magnitude, char digit, long long limit) noexcept
    {
        return magnitude >= limit ? limit : magnitude * 10 + (digit - '0');
    }

    // Where a number's significand and exponent lie in the text.
    struct Extent
    {
        const char* end = nullptr;          // one past the last character of the number
        long long leadingPosition = 0;      // decimal position of the first non-zero digit, see below
        bool anyNonZeroDigit = false;
        long long exponent = 0;             // saturated
    };

    // Measures the number starting at s: digits with at most one point, at
    // least one digit, then (when allowed) an exponent. Returns false when s
    // does not start with one. leadingPosition is the power of ten just above
    // the first non-zero digit: 3 for "123.4", 0 for "0.5", -2 for ".005".
    bool measure (const char* s, bool allowExponent, Extent& extent) noexcept
    {
        // The counts are capped far beyond any exponent a double can reach, and
        // well inside long long, so neither text length nor exponent overflows.
        constexpr long long cap = 1000000000000LL;

        const char* p = s;
        bool point = false, anyDigit = false;
        long long integerDigitsAfterLeadingZeros = 0, zerosAfterPoint = 0;

        for (;; ++p)
        {
            if (isDigit (*p))
            {
                anyDigit = true;

                if (*p != '0')
                    extent.anyNonZeroDigit = true;

                if (! point && extent.anyNonZeroDigit)
                    integerDigitsAfterLeadingZeros = juce::jmin (integerDigitsAfterLeadingZeros + 1, cap);
                else if (point && ! extent.anyNonZeroDigit)
                    zerosAfterPoint = juce::jmin (zerosAfterPoint + 1, cap);
            }
            else if (*p == '.' && ! point)
            {
                point = true;
            }
            else
            {
                break;
            }
        }

        if (! anyDigit)
            return false;

        extent.leadingPosition = integerDigitsAfterLeadingZeros > 0 ? integerDigitsAfterLeadingZeros : -zerosAfterPoint;
        extent.end = p;

        if (allowExponent && (*p == 'e' || *p == 'E'))
        {
            const char* q = p + 1;
            const bool negativeExponent = *q == '-';
            if (*q == '-' || *q == '+')
                ++q;

            if (isDigit (*q))
            {
                long long magnitude = 0;
                for (; isDigit (*q); ++q)
                    magnitude = withDigit (magnitude, *q, cap);

                extent.exponent = negativeExponent ? -magnitude : magnitude;
                extent.end = q;
            }
        }

        return true;
    }
}

namespace CheckedNumber
{
    double leadingDouble (const juce::String& text, Syntax syntax) noexcept
    {
        constexpr double infinity = std::numeric_limits<double>::infinity();
        const bool scientific = syntax == Syntax::scientific;

        bool negative = false;
        const char* s = skipBlanksAndSign (text.getCharPointer().getAddress(), negative);

        if (scientific && startsWithWordIgnoringCase (s, "nan"))
            return std::numeric_limits<double>::quiet_NaN();
        if (scientific && startsWithWordIgnoringCase (s, "inf"))
            return negative ? -infinity : infinity;

        Extent extent;
        if (! measure (s, scientific, extent))
            return 0.0;

        // from_chars reads the C locale's form, never the host's, and rounds
        // correctly however many digits there are. It takes no sign, which is
        // applied here.
        double magnitude = 0.0;
        const auto result = std::from_chars (s, extent.end, magnitude, std::chars_format::general);

        if (result.ec == std::errc::result_out_of_range)
        {
            // Beyond a double's range one way or the other: the number's
            // decimal magnitude says which. Overflow needs a power of ten above
            // 308, underflow one below -323, so the sign alone decides.
            const bool overflows = extent.anyNonZeroDigit && extent.leadingPosition + extent.exponent > 0;
            magnitude = overflows ? infinity : 0.0;
        }
        else if (result.ec != std::errc())
        {
            magnitude = 0.0; // cannot happen for a measured number; read as no number
        }

        return negative ? -magnitude : magnitude;
    }

    std::optional<double> leadingNumber (const juce::String& text) noexcept
    {
        bool negative = false;
        Extent extent;
        if (! measure (skipBlanksAndSign (text.getCharPointer().getAddress(), negative), true, extent))
            return std::nullopt;
        return leadingDouble (text, Syntax::scientific);
    }

    int leadingInt (const juce::String& text) noexcept
    {
        // One past int's magnitude, so that the negative end is reachable too.
        constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;

        bool negative = false;
        const char* p = skipBlanksAndSign (text.getCharPointer().getAddress(), negative);

        long long magnitude = 0;
        for (; isDigit (*p); ++p)
            magnitude = withDigit (magnitude, *p, limit);

        const long long value = negative ? -magnitude : magnitude;
        return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(),
                                   (long long) std::numeric_limits<int>::max(), value);
    }
}
