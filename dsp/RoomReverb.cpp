/*
 * Computes a stereo or mono reverb in place: the scaled input feeds eight parallel combs per
 * channel, whose sum passes through four all-passes in series. setParameters sets targets that the
 * processing calls approach sample by sample, while setSampleRate sizes the lines. Stereo blocks
 * run four samples at a time where SSE is available, and singly across line wraps; both ways use
 * the same lines, positions and damping memories, so they can alternate within a block.
 */
#include "dsp/RoomReverb.h"

#include <algorithm>

#if (defined (__SSE2__) || defined (_M_X64) || defined (_M_AMD64)) && JUCE_INTEL
 #include <xmmintrin.h>
 #define BREVANT_ROOM_REVERB_SSE 1
#else
 #define BREVANT_ROOM_REVERB_SSE 0
#endif

namespace
{
// Line lengths at 44.1 kHz; the right channel's are longer by the spread.
constexpr short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr short allPassTunings[] = { 556, 441, 341, 225 };
// In samples at 44.1 kHz: the first comb has 1116 slots on the left and 1139 on the right, so the
// channels' echoes fall at different times.
constexpr int stereoSpread = 23;

bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }
} // namespace

void RoomReverb::Line::setSize (int size)
{
    // At least one slot, because run reads a slot before it checks for the end.
    size = std::max (size, 1);
    if ((int) buffer.size() != size)
    {
        // The old position could lie past the end of a shorter buffer, so it restarts with the new
        // size. An unchanged size allocates nothing and keeps its position.
        buffer.assign ((size_t) size, 0.0f);
        index = 0;
    }
    clear();
}

void RoomReverb::Line::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

RoomReverb::RoomReverb()
{
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void RoomReverb::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    // wetGain1 weighs a channel's own reverb, wetGain2 the other channel's. With wetLevel 1, width
    // 1 gives 3 and 0, width 0 gives 1.5 each.
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    // Frozen, no new input enters, and updateDamping aims for feedback 1 and damping 0, so the
    // combs go on repeating what they hold.
    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    // Stored first, because updateDamping reads parameters.
    parameters = newParameters;
    updateDamping();
}

void RoomReverb::updateDamping() noexcept
{
    const float roomScaleFactor = 0.28f;
    const float roomOffset = 0.7f;
    const float dampScaleFactor = 0.4f;

    if (isFrozen (parameters.freezeMode))
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * dampScaleFactor);
        // roomSize 0.5 gives 0.84. Sizes below about 1.07 keep this under 1, so the tail dies
        // away.
        feedback.setTargetValue (parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

// Empties all lines and allocates where a length changes, so it must not run beside the processing
// calls.
void RoomReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0);
    const int intSampleRate = (int) sampleRate;

    for (int c = 0; c < 2; ++c)
    {
        const int spread = c == 0 ? 0 : stereoSpread;

        // Multiplied before dividing, so the only rounding is the final cut to whole slots: 1116
        // at 48000 Hz gives 1214.
        for (int i = 0; i < numCombs; ++i)
            channels[(size_t) c].combs[(size_t) i].setSize ((intSampleRate * (combTunings[i] + spread)) / 44100);

        for (int i = 0; i < numAllPasses; ++i)
            channels[(size_t) c].allPasses[(size_t) i].setSize ((intSampleRate * (allPassTunings[i] + spread)) / 44100);

        channels[(size_t) c].combLast.fill (0.0f);
    }

    const double smoothTime = 0.01;
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

// Line positions stay where they are, which makes no difference in empty lines; the ramps are left
// alone too.
void RoomReverb::reset() noexcept
{
    for (auto& channel : channels)
    {
        for (auto& line : channel.combs)
            line.clear();
        channel.combLast.fill (0.0f);
        for (auto& line : channel.allPasses)
            line.clear();
    }
}

// One sample through the channel's combs (summed in order) and all-passes.
// Each step is written as the framework writes it, including its guard
// against denormals, so every intermediate value rounds the same way.
inline float RoomReverb::Channel::run (float input, float damp, float oneMinusDamp, float feedbackLevel) noexcept
{
    float out = 0.0f;

    for (int j = 0; j < numCombs; ++j)
    {
        auto& line = combs[(size_t) j];
        float* const buffer = line.buffer.data();
        const int index = line.index;

        const float output = buffer[index];
        // The damping low-pass sits in the feedback path only. With damp 0.2, feedback 0.84 and an
        // empty memory, a 1 read here is written back as 0.8 * 0.84 = 0.672 plus the input, while
        // the sum gets the full 1.
        float last = (output * oneMinusDamp) + (combLast[(size_t) j] * damp);
        JUCE_UNDENORMALISE (last);
        combLast[(size_t) j] = last;

        float temp = input + (last * feedbackLevel);
        JUCE_UNDENORMALISE (temp);
        buffer[index] = temp;
        line.index = index + 1 == (int) line.buffer.size() ? 0 : index + 1;

        out += output;
    }

    for (int j = 0; j < numAllPasses; ++j)
    {
        auto& line = allPasses[(size_t) j];
        float* const buffer = line.buffer.data();
        const int index = line.index;

        const float buffered = buffer[index];
        float temp = out + (buffered * 0.5f);
        JUCE_UNDENORMALISE (temp);
        buffer[index] = temp;
        line.index = index + 1 == (int) line.buffer.size() ? 0 : index + 1;

        // The write above needs the stage's input, so out changes last. An input of 1 leaves as -1
        // at once and as 1 after one line length, with 0.5 stored for the next round.
        out = buffered - out;
    }

    return out;
}

// Looks at both channels, as one run length serves all lines. Positions stay below their line's
// size, so the result is at least 1 when wanted is.
int RoomReverb::samplesBeforeAWrap (int wanted) const noexcept
{
    int length = wanted;

    for (const auto& channel : channels)
    {
        for (const auto& line : channel.combs)
            length = std::min (length, (int) line.buffer.size() - line.index);
        for (const auto& line : channel.allPasses)
            length = std::min (length, (int) line.buffer.size() - line.index);
    }

    return length;
}

#if BREVANT_ROOM_REVERB_SSE
namespace
{
// JUCE_UNDENORMALISE, lane by lane.
inline __m128 undenormalise (__m128 x) noexcept
{
    // Near 0.1 a float cannot hold a change of a billionth, so adding and subtracting it turns a
    // value that small into 0.
    const __m128 tenth = _mm_set1_ps (0.1f);
    return _mm_sub_ps (_mm_add_ps (x, tenth), tenth);
}
} // namespace

// Four samples at a time through one channel's combs and all-passes, where no
// line wraps within the four. Every lane does exactly the scalar steps of one
// comb or one sample, so the results are the same bit for bit:
// - the comb outputs are read four samples at a time and summed in comb order;
// - the combs' damping memories, which run from sample to sample, are worked
//   four combs at a time (the outputs transposed to one vector per sample);
// - the all-passes read their lines far enough back that four samples of one
//   all-pass never depend on each other.
forcedinline __m128 RoomReverb::Channel::runFour (int offset, __m128 input, const float* damp, const float* feedbackLevel) noexcept
{
    // line.index stands still during a whole run of fours; offset says how far into the run this
    // group is. Each line must have four slots left from there.
    __m128 outputs[numCombs];
    for (int j = 0; j < numCombs; ++j)
        outputs[j] = _mm_loadu_ps (combs[(size_t) j].buffer.data() + combs[(size_t) j].index + offset);

    __m128 sum = _mm_setzero_ps();
    for (int j = 0; j < numCombs; ++j)
        sum = _mm_add_ps (sum, outputs[j]);

    float inputs[4];
    _mm_storeu_ps (inputs, input);

    // Four combs per pass, so this fits numCombs of 8 only.
    for (int half = 0; half < 2; ++half)
    {
        __m128 s0 = outputs[4 * half], s1 = outputs[4 * half + 1], s2 = outputs[4 * half + 2], s3 = outputs[4 * half + 3];
        _MM_TRANSPOSE4_PS (s0, s1, s2, s3);   // now sK holds sample K of these four combs
        __m128 perSample[4] = { s0, s1, s2, s3 };

        __m128 last = _mm_loadu_ps (combLast.data() + 4 * half);

        // Samples go in order, since each damping memory builds on the one before. The four combs
        // of a vector share one input, damp and feedback.
        for (int k = 0; k < 4; ++k)
        {
            const __m128 d = _mm_set1_ps (damp[k]);
            const __m128 oneMinusD = _mm_set1_ps (1.0f - damp[k]);
            last = undenormalise (_mm_add_ps (_mm_mul_ps (perSample[k], oneMinusD), _mm_mul_ps (last, d)));
            perSample[k] = undenormalise (_mm_add_ps (_mm_set1_ps (inputs[k]), _mm_mul_ps (last, _mm_set1_ps (feedbackLevel[k]))));
        }

        _mm_storeu_ps (combLast.data() + 4 * half, last);
        _MM_TRANSPOSE4_PS (perSample[0], perSample[1], perSample[2], perSample[3]);   // back to one vector per comb

        for (int j = 0; j < 4; ++j)
        {
            auto& line = combs[(size_t) (4 * half + j)];
            _mm_storeu_ps (line.buffer.data() + line.index + offset, perSample[j]);
        }
    }

    __m128 out = sum;
    for (int j = 0; j < numAllPasses; ++j)
    {
        auto& line = allPasses[(size_t) j];
        float* at = line.buffer.data() + line.index + offset;
        const __m128 buffered = _mm_loadu_ps (at);
        _mm_storeu_ps (at, undenormalise (_mm_add_ps (out, _mm_mul_ps (buffered, _mm_set1_ps (0.5f)))));
        out = _mm_sub_ps (buffered, out);
    }

    return out;
}

// count must be a multiple of four and no more than samplesBeforeAWrap gives, since runFour checks
// for no line end.
void RoomReverb::processStereoFours (float* left, float* right, int count) noexcept
{
    for (int g = 0; g < count; g += 4)
    {
        float damp[4], feedbackLevel[4], dry[4], wet1[4], wet2[4];
        for (int k = 0; k < 4; ++k)
        {
            // Each ramp is stepped once per sample, as in the scalar path, so switching paths does
            // not shift it.
            damp[k] = damping.getNextValue();
            feedbackLevel[k] = feedback.getNextValue();
            dry[k] = dryGain.getNextValue();
            wet1[k] = wetGain1.getNextValue();
            wet2[k] = wetGain2.getNextValue();
        }

        const __m128 l = _mm_loadu_ps (left + g);
        const __m128 r = _mm_loadu_ps (right + g);
        const __m128 input = _mm_mul_ps (_mm_add_ps (l, r), _mm_set1_ps (gain));

        const __m128 outL = channels[0].runFour (g, input, damp, feedbackLevel);
        const __m128 outR = channels[1].runFour (g, input, damp, feedbackLevel);

        const __m128 w1 = _mm_loadu_ps (wet1), w2 = _mm_loadu_ps (wet2), d = _mm_loadu_ps (dry);
        _mm_storeu_ps (left + g, _mm_add_ps (_mm_add_ps (_mm_mul_ps (outL, w1), _mm_mul_ps (outR, w2)), _mm_mul_ps (l, d)));
        _mm_storeu_ps (right + g, _mm_add_ps (_mm_add_ps (_mm_mul_ps (outR, w1), _mm_mul_ps (outL, w2)), _mm_mul_ps (r, d)));
    }

    // Lines that reached their end start again at 0, as the scalar steps do.
    const auto advance = [count] (Line& line)
    {
        // An equality test is enough, as count never passes the nearest line end.
        line.index += count;
        if (line.index == (int) line.buffer.size())
            line.index = 0;
    };

    for (auto& channel : channels)
    {
        for (auto& line : channel.combs)
            advance (line);
        for (auto& line : channel.allPasses)
            advance (line);
    }
}
#endif

void RoomReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
   #if BREVANT_ROOM_REVERB_SSE
    // Runs of four where no line wraps; single samples across the wraps.
    for (int start = 0; start < numSamples;)
    {
        // & ~3 rounds down to a multiple of four. With 6 slots left in the nearest line, four
        // samples go together and two singly; the second of those wraps the line.
        const int fours = samplesBeforeAWrap (numSamples - start) & ~3;

        if (fours > 0)
        {
            processStereoFours (left + start, right + start, fours);
            start += fours;
        }
        else
        {
            processStereoSamples (left + start, right + start, 1);
            ++start;
        }
    }
   #else
    processStereoSamples (left, right, numSamples);
   #endif
}

void RoomReverb::processStereoSamples (float* left, float* right, int numSamples) noexcept
{
    auto& l = channels[0];
    auto& r = channels[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;
        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();
        const float oneMinusDamp = 1.0f - damp;

        const float outL = l.run (input, damp, oneMinusDamp, feedbackLevel);
        const float outR = r.run (input, damp, oneMinusDamp, feedbackLevel);

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

// Uses channel 0 only, so channel 1's lines and wetGain2's ramp stand still during mono blocks.
// Nothing is summed, so a signal enters at half the level it would have on both sides of a stereo
// block.
void RoomReverb::processMono (float* samples, int numSamples) noexcept
{
    auto& channel = channels[0];

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = samples[i] * gain;
        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        const float output = channel.run (input, damp, 1.0f - damp, feedbackLevel);

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();

        samples[i] = output * wet1 + samples[i] * dry;
    }
}
