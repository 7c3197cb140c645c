// Build information from the project version (KORVANE_VERSION_STRING) and the compiler.
#include "QENBuildInfo.h"

#ifndef KORVANE_VERSION_STRING
#define KORVANE_VERSION_STRING "0.0.0"
#endif

#if defined(__clang__)
// Clang defines __GNUC__ too, so it has to be tested first or it would be reported as g++.
#define KORVANE_COMPILER "clang++ " __clang_version__
#elif defined(__GNUC__)
#define KORVANE_COMPILER "g++ " __VERSION__
#else
#define KORVANE_COMPILER "c++"
#endif

#ifdef NDEBUG
#define KORVANE_BUILD_KIND "optimised"
#else
#define KORVANE_BUILD_KIND "debug"
#endif

const char* VRMSysGetPackagingVersionLongName() noexcept
{
  // Adjacent literals are joined at compile time, so the caller gets static storage and frees
  // nothing.
  return "KorvaneServices " KORVANE_VERSION_STRING;
}

const char* VRMSysGetBuildLevelName() noexcept { return KORVANE_VERSION_STRING; }

const char* VRMSysGetBuildIdString() noexcept
{
  // The date and time are those of compiling this source file, not of linking the library.
  return KORVANE_COMPILER ", " __DATE__ " " __TIME__ ", " KORVANE_BUILD_KIND;
}
