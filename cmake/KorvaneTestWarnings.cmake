# GCC 12 with optimisation reports false -Wdangling-pointer, -Wstringop-overflow, -Wrestrict and
# -Warray-bounds findings on std::string code inlined into test, benchmark and tool bodies (known
# GCC 12 bugs, e.g. 105329 and 105651). The library itself keeps every warning; the directory that
# includes this file (tests/, bench/, tools/) leaves these four out of its optimised builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-dangling-pointer>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overflow>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds>)
endif()
