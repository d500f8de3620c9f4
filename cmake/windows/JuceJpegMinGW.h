// Force-included into JUCE's juce_graphics.cpp in the MinGW build only.
// JUCE's JPEG loader names juce::jpeglibNamespace::boolean, but with the
// system libjpeg on Windows that type comes from jconfig.h only when
// rpcndr.h has not been read, and windows.h reads it first. The library was
// compiled with the same unsigned char.
#pragma once

namespace juce::jpeglibNamespace {
typedef unsigned char boolean;
}
