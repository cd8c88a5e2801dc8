#include "dsp/PluginCommunicationBus.h"

// The bus is read and written from several audio threads at once; a lock-free
// float is what keeps that free of waiting.
static_assert (std::atomic<float>::is_always_lock_free, "the level bus needs lock-free floats");

// Constant-initialised, so the values exist before any static constructor runs.
std::atomic<float> PluginCommunicationBus::vocalEnvelope { 0.0f };
std::atomic<float> PluginCommunicationBus::snareEnvelope { 0.0f };
std::atomic<float> PluginCommunicationBus::drumBusEnvelope { 0.0f };
std::atomic<float> PluginCommunicationBus::instBusEnvelope { 0.0f };
std::atomic<float> PluginCommunicationBus::melodyBusEnvelope { 0.0f };

std::atomic<float> PluginCommunicationBus::vocalThreshold { -20.0f };
std::atomic<float> PluginCommunicationBus::drumBusThreshold { -20.0f };
std::atomic<float> PluginCommunicationBus::instBusThreshold { -20.0f };
std::atomic<float> PluginCommunicationBus::melodyBusThreshold { -20.0f };

std::atomic<float> PluginCommunicationBus::snareDuckFreq { 5000.0f };
