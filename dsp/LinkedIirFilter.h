#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <vector>

// One IIR filter per channel, every channel sharing one coefficient set: the
// same role and the same interface as the framework's
// ProcessorDuplicator<IIR::Filter, IIR::Coefficients> (a public `state` holding
// the shared coefficients, prepare, reset, process), and sample for sample the
// same arithmetic, so its output is bit-identical to the framework's.
//
// It is faster because it runs the channels of a block side by side in one
// loop: a recursive filter waits on its previous output at every sample, and
// two independent channels fill each other's waiting time. The state of every
// prepared channel lives in one array sized in prepare.
//
// Threads: prepare and reset while no block is processed; process on the audio
// thread, where it never allocates. As with the framework's filter, a
// coefficient set whose order changes clears the filter memories at the next
// block (here without reallocating); orders above maxOrder pass audio unchanged.
class LinkedIirFilter
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using CoefficientsPtr = Coefficients::Ptr;
    static constexpr size_t maxOrder = 4;

    LinkedIirFilter() : state (new Coefficients()) {}
    LinkedIirFilter (Coefficients* coefficients) : state (coefficients) {}
    LinkedIirFilter (CoefficientsPtr coefficients) : state (std::move (coefficients)) {}

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        memories.assign ((size_t) spec.numChannels, Memory {});
        order = currentOrder();
    }

    void reset() noexcept
    {
        order = currentOrder();
        for (auto& m : memories)
            m.fill (0.0f);
    }

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        auto&& input = context.getInputBlock();
        auto&& output = context.getOutputBlock();
        const size_t numChannels = std::min ({ input.getNumChannels(), output.getNumChannels(), memories.size() });
        const size_t numSamples = output.getNumSamples();

        const auto newOrder = currentOrder();
        if (newOrder != order)
            reset();

        if (numChannels == 0 || order == 0 || order > maxOrder)
            return;

        const float* c = state->getRawCoefficients();
        const bool bypassed = context.isBypassed;

        // A flat bell (a peak filter at 0 dB) or any other set whose output
        // equals its input, with every memory at rest: running it would give
        // each sample back unchanged and leave every memory at 0, so skipping
        // it is exact.
        if (! bypassed && ! context.usesSeparateInputAndOutputBlocks() && isIdentity (c) && memoriesAtRest (numChannels))
            return;

        size_t ch = 0;

        if (! bypassed && (order == 1 || order == 2))
        {
            for (; ch + 2 <= numChannels; ch += 2)
            {
                const float* srcA = input.getChannelPointer (ch);
                const float* srcB = input.getChannelPointer (ch + 1);
                float* dstA = output.getChannelPointer (ch);
                float* dstB = output.getChannelPointer (ch + 1);

                if (order == 2)
                    runSecondOrderPair (c, memories[ch], memories[ch + 1], srcA, srcB, dstA, dstB, numSamples);
                else
                    runFirstOrderPair (c, memories[ch], memories[ch + 1], srcA, srcB, dstA, dstB, numSamples);
            }
        }

        for (; ch < numChannels; ++ch)
            runOne (c, memories[ch], input.getChannelPointer (ch), output.getChannelPointer (ch), numSamples, bypassed);
    }

    // Runs the first numChannels channels of a block in place through first,
    // then through second, exactly as first.process and second.process in turn
    // would, but both in one loop over the samples with every memory in a
    // register: the two filters' recursions then overlap instead of waiting on
    // each other. Other layouts than stereo with orders 1 and 2 take the
    // one-after-the-other way.
    static void processPair (LinkedIirFilter& first, LinkedIirFilter& second,
                             float* const* channels, size_t numChannels, size_t numSamples) noexcept
    {
        for (auto* f : { &first, &second })
            if (f->currentOrder() != f->order)
                f->reset();

        juce::dsp::AudioBlock<float> block (channels, numChannels, numSamples);
        const juce::dsp::ProcessContextReplacing<float> context (block);

        // A filter that would leave the block unchanged is skipped as process
        // skips it; the other runs alone.
        const bool firstRests = first.restsOn (numChannels);
        const bool secondRests = second.restsOn (numChannels);

        if (firstRests || secondRests || numChannels != 2 || first.memories.size() < 2 || second.memories.size() < 2)
        {
            first.process (context);
            second.process (context);
            return;
        }

        const float* c1 = first.state->getRawCoefficients();
        const float* c2 = second.state->getRawCoefficients();

        if (first.order == 2 && second.order == 2)
            runPair<2, 2> (c1, c2, first.memories, second.memories, channels[0], channels[1], numSamples);
        else if (first.order == 2 && second.order == 1)
            runPair<2, 1> (c1, c2, first.memories, second.memories, channels[0], channels[1], numSamples);
        else if (first.order == 1 && second.order == 2)
            runPair<1, 2> (c1, c2, first.memories, second.memories, channels[0], channels[1], numSamples);
        else if (first.order == 1 && second.order == 1)
            runPair<1, 1> (c1, c2, first.memories, second.memories, channels[0], channels[1], numSamples);
        else
        {
            first.process (context);
            second.process (context);
        }
    }

    CoefficientsPtr state;

private:
    // One section's coefficients and one channel's memories, for the fused
    // loop; a first-order section leaves its b2, a2 and second memory unused.
    template <int Order>
    struct Section
    {
        float b0, b1, b2, a1, a2;

        explicit Section (const float* c) noexcept
            : b0 (c[0]), b1 (c[1]), b2 (Order == 2 ? c[2] : 0.0f),
              a1 (Order == 2 ? c[3] : c[2]), a2 (Order == 2 ? c[4] : 0.0f) {}

        // The framework's steps for one sample.
        float step (float in, float& s1, float& s2) const noexcept
        {
            const float out = (in * b0) + s1;
            if constexpr (Order == 2)
            {
                s1 = (in * b1) - (out * a1) + s2;
                s2 = (in * b2) - (out * a2);
            }
            else
            {
                s1 = (in * b1) - (out * a1);
            }
            return out;
        }
    };

    template <int OrderA, int OrderB>
    static void runPair (const float* ca, const float* cb, std::vector<std::array<float, maxOrder>>& ma,
                         std::vector<std::array<float, maxOrder>>& mb, float* left, float* right, size_t n) noexcept
    {
        const Section<OrderA> a (ca);
        const Section<OrderB> b (cb);
        float aL1 = ma[0][0], aL2 = OrderA == 2 ? ma[0][1] : 0.0f, aR1 = ma[1][0], aR2 = OrderA == 2 ? ma[1][1] : 0.0f;
        float bL1 = mb[0][0], bL2 = OrderB == 2 ? mb[0][1] : 0.0f, bR1 = mb[1][0], bR2 = OrderB == 2 ? mb[1][1] : 0.0f;

        for (size_t i = 0; i < n; ++i)
        {
            const float l = a.step (left[i], aL1, aL2);
            const float r = a.step (right[i], aR1, aR2);
            left[i] = b.step (l, bL1, bL2);
            right[i] = b.step (r, bR1, bR2);
        }

        snap (aL1); snap (aR1); snap (bL1); snap (bR1);
        ma[0][0] = aL1; ma[1][0] = aR1; mb[0][0] = bL1; mb[1][0] = bR1;

        if constexpr (OrderA == 2)
        {
            snap (aL2); snap (aR2);
            ma[0][1] = aL2; ma[1][1] = aR2;
        }
        if constexpr (OrderB == 2)
        {
            snap (bL2); snap (bR2);
            mb[0][1] = bL2; mb[1][1] = bR2;
        }
    }

    // The filter would give a block back unchanged (see process).
    bool restsOn (size_t numChannels) const noexcept
    {
        return order >= 1 && order <= maxOrder && isIdentity (state->getRawCoefficients())
               && memoriesAtRest (std::min (numChannels, memories.size()));
    }

    using Memory = std::array<float, maxOrder>;

    // b0 = 1 and the remaining b equal the a: y = x + s1, and every memory
    // update is x * b - x * a + 0 = 0 for a finite x.
    bool isIdentity (const float* c) const noexcept
    {
        if (c[0] != 1.0f)
            return false;

        for (size_t j = 1; j <= order; ++j)
            if (c[j] != c[order + j])
                return false;

        return true;
    }

    bool memoriesAtRest (size_t numChannels) const noexcept
    {
        for (size_t ch = 0; ch < numChannels; ++ch)
            for (size_t j = 0; j < order; ++j)
                if (memories[ch][j] != 0.0f)
                    return false;

        return true;
    }

    size_t currentOrder() const noexcept { return state != nullptr ? state->getFilterOrder() : 0; }

    static void snap (float& x) noexcept { JUCE_SNAP_TO_ZERO (x); }

    static void runSecondOrderPair (const float* c, Memory& ma, Memory& mb, const float* srcA, const float* srcB,
                                    float* dstA, float* dstB, size_t n) noexcept
    {
        const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
        float a1State = ma[0], a2State = ma[1], b1State = mb[0], b2State = mb[1];

        for (size_t i = 0; i < n; ++i)
        {
            const float inA = srcA[i];
            const float inB = srcB[i];
            const float outA = (inA * b0) + a1State;
            const float outB = (inB * b0) + b1State;
            dstA[i] = outA;
            dstB[i] = outB;
            a1State = (inA * b1) - (outA * a1) + a2State;
            b1State = (inB * b1) - (outB * a1) + b2State;
            a2State = (inA * b2) - (outA * a2);
            b2State = (inB * b2) - (outB * a2);
        }

        snap (a1State); snap (a2State); snap (b1State); snap (b2State);
        ma[0] = a1State; ma[1] = a2State; mb[0] = b1State; mb[1] = b2State;
    }

    static void runFirstOrderPair (const float* c, Memory& ma, Memory& mb, const float* srcA, const float* srcB,
                                   float* dstA, float* dstB, size_t n) noexcept
    {
        const float b0 = c[0], b1 = c[1], a1 = c[2];
        float aState = ma[0], bState = mb[0];

        for (size_t i = 0; i < n; ++i)
        {
            const float inA = srcA[i];
            const float inB = srcB[i];
            const float outA = inA * b0 + aState;
            const float outB = inB * b0 + bState;
            dstA[i] = outA;
            dstB[i] = outB;
            aState = (inA * b1) - (outA * a1);
            bState = (inB * b1) - (outB * a1);
        }

        snap (aState); snap (bState);
        ma[0] = aState; mb[0] = bState;
    }

    // Any order up to maxOrder, one channel, as the framework's general case.
    void runOne (const float* c, Memory& m, const float* src, float* dst, size_t n, bool bypassed) const noexcept
    {
        for (size_t i = 0; i < n; ++i)
        {
            const float in = src[i];
            const float out = (in * c[0]) + m[0];
            dst[i] = bypassed ? in : out;

            for (size_t j = 0; j + 1 < order; ++j)
                m[j] = (in * c[j + 1]) - (out * c[order + j + 1]) + m[j + 1];

            m[order - 1] = (in * c[order]) - (out * c[order * 2]);
        }

        for (size_t j = 0; j < order; ++j)
            snap (m[j]);
    }

    std::vector<Memory> memories;
    size_t order = 0;
};
