# What `cmake --install` puts under the prefix: the executables, the page
# library, and the plug-in header with a CMake package and a pkg-config file
# so that plug-ins build against it with find_package(Corvane) or
# `pkg-config --cflags corvane-plugin`.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS corvane-host corvane-pack corvane-dev RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CORVANE_PAGE_DIR ${CMAKE_INSTALL_DATADIR}/corvane/page)
install(FILES
  ${PROJECT_SOURCE_DIR}/page/corvane.js ${PROJECT_SOURCE_DIR}/page/corvane.mjs
  ${PROJECT_SOURCE_DIR}/page/corvane.d.ts ${PROJECT_SOURCE_DIR}/page/corvane.d.mts
  ${PROJECT_SOURCE_DIR}/page/corvane.d.cts ${PROJECT_SOURCE_DIR}/page/package.json
  DESTINATION ${CORVANE_PAGE_DIR})

# The header alone: plug-ins link nothing of ours.
add_library(corvane_plugin INTERFACE)
add_library(Corvane::plugin ALIAS corvane_plugin)
set_target_properties(corvane_plugin PROPERTIES EXPORT_NAME plugin)
target_include_directories(corvane_plugin INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/page>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/corvane>)
install(FILES ${PROJECT_SOURCE_DIR}/page/corvane-plugin.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/corvane)
install(TARGETS corvane_plugin EXPORT CorvaneTargets)

# Nothing in the package depends on the architecture, so it lives in share/.
set(config_dir ${CMAKE_INSTALL_DATADIR}/cmake/Corvane)
install(EXPORT CorvaneTargets NAMESPACE Corvane:: DESTINATION ${config_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/CorvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/CorvaneConfig.cmake
  INSTALL_DESTINATION ${config_dir}
  PATH_VARS CORVANE_PAGE_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CorvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/CorvaneConfig.cmake ${PROJECT_BINARY_DIR}/CorvaneConfigVersion.cmake
  DESTINATION ${config_dir})

configure_file(${PROJECT_SOURCE_DIR}/cmake/corvane-plugin.pc.in ${PROJECT_BINARY_DIR}/corvane-plugin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/corvane-plugin.pc DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig)
