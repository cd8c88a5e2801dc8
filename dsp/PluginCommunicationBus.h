#pragma once

#include <atomic>

/** Levels and thresholds that plug-in instances in one process share.

    One set of values per process (static storage): every instance loaded from
    the same binary into one host process sees the same values; nothing is
    reset when instances come and go, and nothing is written to disk.
    Channel strips publish once per block from their audio threads with an
    atomic exchange; other strips and the rooms read with atomic loads. Each
    value is always seen whole; there is no ordering between values.

    Envelopes are linear peak amplitudes (1 = full scale); thresholds are dB;
    snareDuckFreq is Hz. */
class PluginCommunicationBus
{
public:
    PluginCommunicationBus() = delete;

    static std::atomic<float> vocalEnvelope;
    static std::atomic<float> snareEnvelope;
    static std::atomic<float> drumBusEnvelope;
    static std::atomic<float> instBusEnvelope;
    static std::atomic<float> melodyBusEnvelope;

    static std::atomic<float> vocalThreshold;
    static std::atomic<float> drumBusThreshold;
    static std::atomic<float> instBusThreshold;
    static std::atomic<float> melodyBusThreshold;

    static std::atomic<float> snareDuckFreq;
};
