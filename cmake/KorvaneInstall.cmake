# Install rules: headers flat under include/KorvaneServices, the library, the catalogs,
# the CMake package and the pkg-config file.
install(TARGETS KorvaneServices EXPORT KorvaneServicesTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KORVANE_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/KorvaneServices)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/catalogs/ DESTINATION ${KORVANE_CATALOG_INSTALL_DIR}
  FILES_MATCHING PATTERN "*.msg")
