#pragma once

// The interface's two TrueType fonts as constant byte arrays. The arrays are
// written at build time from resources/ (cmake/BrevantResources.cmake) and
// are read-only for the life of the process, so any thread may read them.

namespace BrevantResources
{
    extern const unsigned char archivoBlackTtf[];
    extern const int archivoBlackTtfSize;

    extern const unsigned char baloo2BoldTtf[];
    extern const int baloo2BoldTtfSize;
}
