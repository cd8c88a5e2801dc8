#pragma once

#include "dsp/PluginCommunicationBus.h"

/** Puts the process-wide level bus back to the values it has when a process
    starts. The bus is never reset by the plug-in itself, so every test that
    reads or writes it calls this first. */
inline void resetPluginCommunicationBus() noexcept
{
    PluginCommunicationBus::vocalEnvelope.store (0.0f);
    PluginCommunicationBus::snareEnvelope.store (0.0f);
    PluginCommunicationBus::drumBusEnvelope.store (0.0f);
    PluginCommunicationBus::instBusEnvelope.store (0.0f);
    PluginCommunicationBus::melodyBusEnvelope.store (0.0f);
    PluginCommunicationBus::vocalThreshold.store (-20.0f);
    PluginCommunicationBus::drumBusThreshold.store (-20.0f);
    PluginCommunicationBus::instBusThreshold.store (-20.0f);
    PluginCommunicationBus::melodyBusThreshold.store (-20.0f);
    PluginCommunicationBus::snareDuckFreq.store (5000.0f);
}
