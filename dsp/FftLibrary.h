#pragma once

// JUCE's FFT can run on FFTW, which it opens by name for every transform
// object and closes again when that object goes. Closing the last reference
// unloads the library and loses the planner memory it allocated, so every
// plug-in instance that comes and goes would leak it. Calling this once keeps
// the library loaded for the life of the process, so one planner serves every
// transform. Cheap after the first call; a no-op where FFTW is not used.
// Call it from construction code, never from the audio thread's first use.
void keepFftLibraryLoaded() noexcept;
