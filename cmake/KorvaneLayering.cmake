# Layering check, run at configure time: the platform layer (KorvanePlatform) and the library
# (KorvaneServices) see only what they may include.
#
#   - a platform source that includes a library header ("QENReport.h") must not compile;
#   - a library source that includes a platform-private header ("internal/QENUtf8.h" or
#     "QENUtf8.h") must not compile;
#   - a platform source including its own public and private headers must compile (so that the
#     failures above are the missing headers, not a broken probe).
#
# Each probe (cmake/layering/*.cpp) is compiled with the target's own include directories, read
# from the target after it is defined; a probe that gives the wrong answer stops the configuration.
# The results are kept in the cache for the directories they were found with, so that a
# configuration with unchanged directories does not compile the probes again.

# The include directories of target as its sources see them in the build tree.
function(korvane_build_include_dirs target out)
  get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
  set(result "")
  foreach(dir IN LISTS dirs)
    if(dir MATCHES "^\\$<INSTALL_INTERFACE:")
      continue()
    endif()
    string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" dir "${dir}")
    list(APPEND result "${dir}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Compiles probe with dirs; expect is TRUE (must compile) or the header whose absence must be the
# failure.
function(korvane_layering_probe probe dirs expect)
  set(source ${PROJECT_SOURCE_DIR}/cmake/layering/${probe}.cpp)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(built ${PROJECT_BINARY_DIR}/layering/${probe}
    SOURCES ${source}
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${dirs}"
    CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
    OUTPUT_VARIABLE output)
  if(expect STREQUAL "TRUE")
    if(NOT built)
      message(FATAL_ERROR "Layering probe ${probe} did not compile:\n${output}")
    endif()
  else()
    string(REPLACE "." "\\." header "${expect}")
    if(built)
      message(FATAL_ERROR "Layering broken: cmake/layering/${probe}.cpp compiled, so ${expect} "
                          "is reachable where it must not be (include directories: ${dirs})")
    elseif(NOT output MATCHES "${header}[:']* (No such file|file not found)")
      message(FATAL_ERROR "Layering probe ${probe} failed for another reason than the missing "
                          "${expect}:\n${output}")
    endif()
  endif()
endfunction()

korvane_build_include_dirs(KorvanePlatform korvane_platform_dirs)
korvane_build_include_dirs(KorvaneServices korvane_library_dirs)
set(korvane_layering_key "${CMAKE_CXX_COMPILER};${korvane_platform_dirs};${korvane_library_dirs}")
if(NOT KORVANE_LAYERING_CHECKED STREQUAL korvane_layering_key)
  korvane_layering_probe(PlatformSeesItsOwn "${korvane_platform_dirs}" TRUE)
  korvane_layering_probe(PlatformIncludesLibrary "${korvane_platform_dirs}" "QENReport.h")
  korvane_layering_probe(LibraryIncludesPlatformPrivate "${korvane_library_dirs}" "internal/QENUtf8.h")
  korvane_layering_probe(LibraryIncludesPlatformPrivateByName "${korvane_library_dirs}" "QENUtf8.h")
  message(STATUS "Layering: the platform sees no library header, the library no platform-private header")
  set(KORVANE_LAYERING_CHECKED "${korvane_layering_key}" CACHE INTERNAL
      "Include directories the layering probes last passed with")
endif()
