#include "dsp/KeyFinder.h"

#include "dsp/FftLibrary.h"

#include <climits>
#include <cmath>

namespace
{
// Krumhansl-Kessler probe-tone ratings, tonic first.
constexpr std::array<float, 12> majorProfile { 6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                                               2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f };
constexpr std::array<float, 12> minorProfile { 6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                                               2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f };

constexpr float chromaLeak = 0.995f;
constexpr float lowestFrequency = 40.0f;
constexpr float highestFrequency = 2000.0f;
constexpr float emptyChroma = 1.0e-8f;
constexpr float noSpread = 1.0e-10f;

std::array<float, 12> withoutMean (const std::array<float, 12>& values) noexcept
{
    float sum = 0.0f;
    for (float v : values)
        sum += v;

    const float mean = sum / 12.0f;

    std::array<float, 12> result {};
    for (size_t i = 0; i < 12; ++i)
        result[i] = values[i] - mean;

    return result;
}

float largestValue (const std::array<float, 12>& values) noexcept
{
    float largest = values[0];
    for (float v : values)
        if (v > largest)
            largest = v;

    return largest;
}
} // namespace

KeyFinder::KeyFinder()
    : fifo ((size_t) fftSize, 0.0f),
      window ((size_t) fftSize, 0.0f),
      binPitchClass ((size_t) (fftSize / 2), -1),
      binWeight ((size_t) (fftSize / 2), 0.0f)
{
    keepFftLibraryLoaded();

    // Periodic Hann window, so that consecutive blocks tile without a seam.
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / fftSize));

    // The transform's gain on a unit impulse is 1 for an unscaled forward
    // transform; an engine that scales its output is brought back to that.
    float* frame = fft.input();
    std::fill (frame, frame + fftSize, 0.0f);
    frame[0] = 1.0f;
    fft.perform();
    const float gain = fft.output()[0].real();
    magnitudeScale = (std::isfinite (gain) && gain > 0.0f) ? 1.0f / gain : 1.0f;

    updateBinTables();
}

KeyFinder::~KeyFinder() = default;

void KeyFinder::transform() noexcept
{
    float* frame = fft.input();
    for (int i = 0; i < fftSize; ++i)
        frame[i] = fifo[(size_t) i] * window[(size_t) i];

    fft.perform();
}

void KeyFinder::pushBlock (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const float divisor = numChannels >= 2 ? (float) numChannels : 1.0f;
    int done = 0;

    while (done < numSamples)
    {
        // Up to the end of the block being collected.
        const int count = std::min (numSamples - done, fftSize - fifoIndex);
        float* const dest = fifo.data() + fifoIndex;
        float squares = sumOfSquares;

        for (int i = 0; i < count; ++i)
        {
            float sum = 0.0f;
            for (int c = 0; c < numChannels; ++c)
                sum += channels[c][done + i];

            const float x = sum / divisor;
            dest[i] = x;
            squares += x * x;
        }

        sumOfSquares = squares;
        fifoIndex += count;
        done += count;

        if (fifoIndex >= fftSize)
        {
            processFFTBlock();
            fifoIndex = 0;
            sumOfSquares = 0.0f;
        }
    }
}

void KeyFinder::updateBinTables() noexcept
{
    const auto rate = (float) sampleRate;

    for (int j = 0; j < fftSize / 2; ++j)
    {
        binPitchClass[(size_t) j] = -1;
        binWeight[(size_t) j] = 0.0f;

        // Bins 0 and 1 hold DC and the window's spread of it.
        if (j < 2)
            continue;

        const float f = (float) j * rate * (1.0f / (float) fftSize);

        // Written so that a rate that is not a number leaves every bin out.
        if (! (f >= lowestFrequency && f <= highestFrequency))
            continue;

        const int n = (int) std::round (12.0f * std::log2 (f / 440.0f));
        binPitchClass[(size_t) j] = ((n + 9) % 12 + 12) % 12;

        // A Gaussian in octaves around 303 Hz, 1.5 octaves wide: favours the
        // range where bass lines and melodies carry the key.
        const float h = (std::log2 (f / 100.0f) - 1.6f) / 1.5f;
        binWeight[(size_t) j] = std::exp (-h * h / 2.0f);
    }
}

void KeyFinder::clearAnalysis() noexcept
{
    analysedBlocks = 0;
    chroma.fill (0.0f);
    keyHistory.clear();
    blockCount.store (0);
    detectedKey.store (-1);
}

void KeyFinder::processFFTBlock() noexcept
{
    if (resetRequested.exchange (false))
        clearAnalysis();

    analyseBlock();

    // A reset that arrived while this block was analysed: take back what the
    // analysis published. The request stays pending, so the next analysis
    // starts from a cleared state.
    if (resetRequested.load())
    {
        hasSignal.store (false);
        detectedKey.store (-1);
        blockCount.store (0);
    }
}

void KeyFinder::analyseBlock() noexcept
{
    const float meanSquare = sumOfSquares / (float) fftSize;
    const bool signal = meanSquare > signalThreshold;
    hasSignal.exchange (signal);

    // Silent blocks freeze the analysis. A block with an infinite or
    // overflowing sample is left out too: it would poison the sums for good.
    if (! signal || ! std::isfinite (meanSquare))
        return;

    transform();

    for (auto& c : chroma)
        c *= chromaLeak;

    for (int j = 2; j < fftSize / 2; ++j)
    {
        const int pitchClass = binPitchClass[(size_t) j];
        if (pitchClass < 0)
            continue;

        const float re = fft.output()[j].real();
        const float im = fft.output()[j].imag();
        const float magnitude = std::sqrt (re * re + im * im) * magnitudeScale;

        if (std::isfinite (magnitude))
            chroma[(size_t) pitchClass] += binWeight[(size_t) j] * magnitude;
    }

    if (analysedBlocks < INT_MAX)
        ++analysedBlocks;

    blockCount.store (analysedBlocks);

    // The first blocks only fill the sums.
    if (analysedBlocks < estimatesStartAtBlock)
        return;

    keyHistory.push (estimateKey (chroma));
    detectedKey.exchange (keyHistory.vote());
}

float KeyFinder::keyCorrelation (const std::array<float, 12>& chromaValues, int key) noexcept
{
    if (key < 0 || key >= 24)
        return 0.0f;

    const float largest = largestValue (chromaValues);
    if (! (largest >= emptyChroma))
        return 0.0f;

    std::array<float, 12> normalised {};
    for (size_t i = 0; i < 12; ++i)
        normalised[i] = chromaValues[i] / largest;

    const auto x = withoutMean (normalised);
    const auto d = withoutMean (key < 12 ? majorProfile : minorProfile);
    const int root = key % 12;

    float sx = 0.0f, sp = 0.0f, sxp = 0.0f;

    for (int i = 0; i < 12; ++i)
    {
        const float xi = x[(size_t) i];
        const float pi = d[(size_t) ((i - root + 12) % 12)];
        sx += xi * xi;
        sp += pi * pi;
        sxp += xi * pi;
    }

    if (sx < noSpread || sp < noSpread)
        return 0.0f;

    return sxp / std::sqrt (sx * sp);
}

int KeyFinder::estimateKey (const std::array<float, 12>& chromaValues) noexcept
{
    if (! (largestValue (chromaValues) >= emptyChroma))
        return -1;

    int best = -1;
    float bestCorrelation = -2.0f;

    for (int root = 0; root < 12; ++root)
    {
        for (const int key : { root, root + 12 })
        {
            const float correlation = keyCorrelation (chromaValues, key);

            if (correlation > bestCorrelation)
            {
                best = key;
                bestCorrelation = correlation;
            }
        }
    }

    return best;
}

juce::String KeyFinder::getDetectedKeyName() const
{
    static const char* const minNotes[] = { "C", "C#", "D", "D#", "E", "F",
                                            "F#", "G", "G#", "A", "A#", "B" };

    const int key = detectedKey.load();

    if (blockCount.load() < estimatesStartAtBlock || key < 0 || key >= 24)
        return juce::String::charToString ((juce::juce_wchar) 0x2013);

    return juce::String (minNotes[key % 12]) + (key < 12 ? " Major" : " Minor");
}
