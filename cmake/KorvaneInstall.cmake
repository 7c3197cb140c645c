# Install rules: headers flat under include/KorvaneServices, the library, the catalogs,
# the CMake package (KorvaneServices::KorvaneServices) and the pkg-config file.
#
# The library is shared and links its third-party libraries PRIVATE, so the exported target names
# only Threads::Threads in its link interface: consumers need none of the -dev packages.
include(CMakePackageConfigHelpers)

set(KORVANE_CMAKE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/KorvaneServices")
set(KORVANE_PKGCONFIG_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

install(TARGETS KorvaneServices EXPORT KorvaneServicesTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KORVANE_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/KorvaneServices)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/catalogs/ DESTINATION ${KORVANE_CATALOG_INSTALL_DIR}
  FILES_MATCHING PATTERN "*.msg")

# CMake package.
install(EXPORT KorvaneServicesTargets
  NAMESPACE KorvaneServices::
  FILE KorvaneServicesTargets.cmake
  DESTINATION ${KORVANE_CMAKE_INSTALL_DIR})
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/KorvaneServicesConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KorvaneServicesConfig.cmake
  INSTALL_DESTINATION ${KORVANE_CMAKE_INSTALL_DIR}
  PATH_VARS KORVANE_CATALOG_INSTALL_DIR)
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/KorvaneServicesConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/KorvaneServicesConfig.cmake
  ${PROJECT_BINARY_DIR}/KorvaneServicesConfigVersion.cmake
  DESTINATION ${KORVANE_CMAKE_INSTALL_DIR})

# pkg-config file, relocatable: the prefix is found from the .pc file's own directory, so that
# `cmake --install --prefix DIR` into any directory gives a working file.
if(IS_ABSOLUTE "${KORVANE_PKGCONFIG_INSTALL_DIR}")
  set(KORVANE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH KORVANE_PC_UP "/root/${KORVANE_PKGCONFIG_INSTALL_DIR}" "/root")
  string(REGEX REPLACE "/$" "" KORVANE_PC_UP "${KORVANE_PC_UP}")
  set(KORVANE_PC_PREFIX "\${pcfiledir}/${KORVANE_PC_UP}")
endif()
foreach(kind LIBDIR INCLUDEDIR DATADIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(KORVANE_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(KORVANE_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/korvane-services.pc.in
  ${PROJECT_BINARY_DIR}/korvane-services.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvane-services.pc DESTINATION ${KORVANE_PKGCONFIG_INSTALL_DIR})
