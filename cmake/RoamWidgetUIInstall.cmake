# Install rules and the CMake package RoamWidgetUI: the module, our pelta layer
# and our scheme store, their public headers under ${ROAM_INSTALL_INCLUDEDIR},
# and targets named as in the build tree (Quilo::RoamWidgetUI, Quilo::Roam, Pelta::Pelta).
include(CMakePackageConfigHelpers)

set(ROAM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/RoamWidgetUI)

set_target_properties(QuiloRoam PROPERTIES EXPORT_NAME Roam)
# The module finds the two libraries beside it wherever the tree is installed.
if(UNIX AND NOT APPLE)
    set_target_properties(Pelta QuiloRoam RoamWidgetUI PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

install(TARGETS Pelta EXPORT RoamWidgetUIPeltaTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS QuiloRoam RoamWidgetUI EXPORT RoamWidgetUITargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/HostPlatform/include/pelta
                  ${PROJECT_BINARY_DIR}/HostPlatform/include/pelta
                  ${PROJECT_SOURCE_DIR}/SchemeStore/include/QuiloRoam
                  ${PROJECT_BINARY_DIR}/SchemeStore/include/QuiloRoam
    DESTINATION ${ROAM_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h")
install(FILES ${ROAM_PUBLIC_HEADERS} DESTINATION ${ROAM_INSTALL_INCLUDEDIR})

install(EXPORT RoamWidgetUIPeltaTargets NAMESPACE Pelta:: DESTINATION ${ROAM_INSTALL_CMAKEDIR})
install(EXPORT RoamWidgetUITargets NAMESPACE Quilo:: DESTINATION ${ROAM_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/RoamWidgetUIConfig.cmake.in
    ${PROJECT_BINARY_DIR}/RoamWidgetUIConfig.cmake
    INSTALL_DESTINATION ${ROAM_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/RoamWidgetUIConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/RoamWidgetUIConfig.cmake
              ${PROJECT_BINARY_DIR}/RoamWidgetUIConfigVersion.cmake
    DESTINATION ${ROAM_INSTALL_CMAKEDIR})
