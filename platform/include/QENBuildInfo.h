// Build information of the library: texts made from the project version and the build.
//   VRMSysGetPackagingVersionLongName  "KorvaneServices <version>"
//   VRMSysGetBuildLevelName            "<version>" (the project version, e.g. "1.0.0")
//   VRMSysGetBuildIdString             compiler and build date, e.g. "g++ 12.2.0, Dec 22 2026 15:20:00, Debug"
// The texts are static and live as long as the library.
#pragma once

#include "KorvaneExport.h"

KORVANE_API const char* VRMSysGetPackagingVersionLongName() noexcept;
KORVANE_API const char* VRMSysGetBuildLevelName() noexcept;
KORVANE_API const char* VRMSysGetBuildIdString() noexcept;
