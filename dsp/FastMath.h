#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined (__SSE2__) || defined (_M_X64) || defined (_M_AMD64)
 #include <emmintrin.h>
 #define BREVANT_FAST_MATH_SSE2 1
#else
 #define BREVANT_FAST_MATH_SSE2 0
#endif

// Cheaper versions of functions that run per sample or per bin: the level of a
// spectrum bin in dB (where four bins at a time pay on x86-64), and the
// saturation curves' tanh (the library's costs more than the rest of a stage).
//
// Accuracy (tested against the exact functions in double precision):
// - decibelsFromGain: within 0.001 dB of 20 log10(g) for every g from 1e-6
//   (-120 dB) to 1e6 (+120 dB); g = 1 gives exactly 0 dB. Below the smallest
//   normal float it returns a value below -750 dB (callers floor at -100 dB).
// - tanh: within 1e-6 of tanh(x) for every x (about 4e-7 in practice).
// The level conversion is far tighter in practice (about 1e-5 dB); the bound
// leaves room for the rounding of the single-precision arithmetic it runs in.
//
// Scalar code with no tables, so the same results on every platform and
// nothing to allocate; on x86-64 a four-lane decibelsFromGain4 takes exactly
// the scalar steps in every lane.
namespace FastMath
{
// log2 of a positive, finite float.
inline float log2 (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);

    // x = 2^e * m with m in [sqrt(1/2), sqrt(2)), so that t below stays small.
    int e = ((bits >> 23) & 0xff) - 127;
    std::int32_t mantissaBits = (bits & 0x007fffff) | 0x3f800000;
    float m;
    std::memcpy (&m, &mantissaBits, sizeof m);

    if (m > 1.41421356f)
    {
        m *= 0.5f;
        ++e;
    }

    // log2(m) = 2/ln2 * atanh(t) with t = (m - 1) / (m + 1), |t| < 0.1716: the
    // odd series to t^9 leaves less than 1e-9.
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = t * (1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f)))));
    return (float) e + 2.88539008f * series;
}

// 20 log10(g) for g > 0.
inline float decibelsFromGain (float g) noexcept
{
    return 6.02059991f * log2 (g);   // 20 log10(2)
}

// tanh(x), within 1e-6 of the exact value for every x (a rational fit in x^2,
// held at +-1 beyond |x| = 7.9, where tanh is 1 within float precision); tanh(0)
// = 0 and the sign is kept. For the saturation curves, where the library's
// tanh costs several times more than the rest of the stage.
inline float tanh (float x) noexcept
{
    const float limit = 7.90531110763549805f;
    const float clamped = x > limit ? limit : (x < -limit ? -limit : x);

    // Near zero tanh(x) = x to within float precision.
    if (std::abs (clamped) < 0.0004f)
        return clamped;

    const float x2 = clamped * clamped;
    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    p = p * clamped;

    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;

    return p / q;
}

#if BREVANT_FAST_MATH_SSE2
// decibelsFromGain for four values at once (x86-64's baseline SSE2): every
// lane takes exactly the scalar steps, so the results are the same bit for bit.
inline __m128 decibelsFromGain4 (__m128 g) noexcept
{
    const __m128i bits = _mm_castps_si128 (g);
    __m128i e = _mm_sub_epi32 (_mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff)), _mm_set1_epi32 (127));
    __m128 m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f800000)));

    const __m128 above = _mm_cmpgt_ps (m, _mm_set1_ps (1.41421356f));
    m = _mm_or_ps (_mm_and_ps (above, _mm_mul_ps (m, _mm_set1_ps (0.5f))), _mm_andnot_ps (above, m));
    e = _mm_sub_epi32 (e, _mm_castps_si128 (above));   // + 1 where halved

    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 t = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
    const __m128 t2 = _mm_mul_ps (t, t);
    __m128 series = _mm_add_ps (_mm_set1_ps (1.0f / 7.0f), _mm_mul_ps (t2, _mm_set1_ps (1.0f / 9.0f)));
    series = _mm_add_ps (_mm_set1_ps (1.0f / 5.0f), _mm_mul_ps (t2, series));
    series = _mm_add_ps (_mm_set1_ps (1.0f / 3.0f), _mm_mul_ps (t2, series));
    series = _mm_add_ps (one, _mm_mul_ps (t2, series));
    series = _mm_mul_ps (t, series);

    const __m128 log2 = _mm_add_ps (_mm_cvtepi32_ps (e), _mm_mul_ps (_mm_set1_ps (2.88539008f), series));
    return _mm_mul_ps (_mm_set1_ps (6.02059991f), log2);
}
#endif
} // namespace FastMath
