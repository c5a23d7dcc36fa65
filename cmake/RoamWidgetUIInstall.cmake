# SPDX-License-Identifier: BSD-3-Clause
# Install rules and the CMake package ${ROAM_PACKAGE_NAME} (RoamWidgetUI for Qt 5,
# RoamWidgetUIQt6 for Qt 6): the module, our pelta layer and our scheme store, their public
# headers under ${ROAM_INSTALL_INCLUDEDIR}, targets named as in the build tree
# (Quilo::RoamWidgetUI, Quilo::Roam, Pelta::Pelta), a pkg-config file per library, and the
# licence. Every path carries the package name, so that both Qt builds share one prefix.
include(CMakePackageConfigHelpers)

set(ROAM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/${ROAM_PACKAGE_NAME})
set(ROAM_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${ROAM_PACKAGE_NAME})
set(ROAM_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set_target_properties(QuiloRoam PROPERTIES EXPORT_NAME Roam)
# The module finds the two libraries beside it wherever the tree is installed.
if(UNIX AND NOT APPLE)
    set_target_properties(Pelta QuiloRoam RoamWidgetUI PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

install(TARGETS Pelta EXPORT RoamWidgetUIPeltaTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
set(ROAM_EXPORTED_MODULE_TARGETS QuiloRoam RoamWidgetUI)
if(TARGET RoamWidgetUIResources)
    list(APPEND ROAM_EXPORTED_MODULE_TARGETS RoamWidgetUIResources)
endif()
install(TARGETS ${ROAM_EXPORTED_MODULE_TARGETS} EXPORT RoamWidgetUITargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/${ROAM_PACKAGE_NAME})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/HostPlatform/include/pelta
                  ${PROJECT_BINARY_DIR}/HostPlatform/include/pelta
                  ${PROJECT_SOURCE_DIR}/SchemeStore/include/QuiloRoam
                  ${PROJECT_BINARY_DIR}/SchemeStore/include/QuiloRoam
    DESTINATION ${ROAM_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h")
install(FILES ${ROAM_PUBLIC_HEADERS} DESTINATION ${ROAM_INSTALL_INCLUDEDIR})

install(EXPORT RoamWidgetUIPeltaTargets NAMESPACE Pelta::
    FILE ${ROAM_PACKAGE_NAME}PeltaTargets.cmake DESTINATION ${ROAM_INSTALL_CMAKEDIR})
install(EXPORT RoamWidgetUITargets NAMESPACE Quilo::
    FILE ${ROAM_PACKAGE_NAME}Targets.cmake DESTINATION ${ROAM_INSTALL_CMAKEDIR})

# The module's translations, for a host to load (${ROAM_PACKAGE_NAME}_TRANSLATIONS_DIR).
set(ROAM_INSTALL_TRANSLATIONSDIR ${CMAKE_INSTALL_DATADIR}/${ROAM_PACKAGE_NAME}/translations)
if(ROAM_MODULE_QM_FILES)
    install(FILES ${ROAM_MODULE_QM_FILES} DESTINATION ${ROAM_INSTALL_TRANSLATIONSDIR})
endif()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/RoamWidgetUIConfig.cmake.in
    ${PROJECT_BINARY_DIR}/${ROAM_PACKAGE_NAME}Config.cmake
    INSTALL_DESTINATION ${ROAM_INSTALL_CMAKEDIR}
    PATH_VARS ROAM_INSTALL_TRANSLATIONSDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/${ROAM_PACKAGE_NAME}ConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/${ROAM_PACKAGE_NAME}Config.cmake
              ${PROJECT_BINARY_DIR}/${ROAM_PACKAGE_NAME}ConfigVersion.cmake
    DESTINATION ${ROAM_INSTALL_CMAKEDIR})

# pkg-config: one file per library, found relative to its own folder (${pcfiledir}), so that
# the prefix can move. Static, a library lists what its archive needs in Libs.private, and the
# module its resources' object (see the module's CMakeLists) in Libs.
file(RELATIVE_PATH ROAM_PC_PREFIX_FROM_PCDIR /prefix/${ROAM_INSTALL_PKGCONFIGDIR} /prefix)
string(REGEX REPLACE "/$" "" ROAM_PC_PREFIX_FROM_PCDIR "${ROAM_PC_PREFIX_FROM_PCDIR}")
set(ROAM_PC_CFLAGS "")
set(ROAM_PC_MODULE_RESOURCES "")
if(NOT BUILD_SHARED_LIBS)
    # Where install(TARGETS ... OBJECTS) puts the resources' object (single-config generators).
    set(ROAM_PC_OBJECTS_DIR objects)
    if(CMAKE_BUILD_TYPE)
        set(ROAM_PC_OBJECTS_DIR objects-${CMAKE_BUILD_TYPE})
    endif()
    set(ROAM_PC_MODULE_RESOURCES
        " \${libdir}/${ROAM_PACKAGE_NAME}/${ROAM_PC_OBJECTS_DIR}/RoamWidgetUIResources/qrc_RoamWidgetUI.cpp.o")
endif()
# roam_pkg_config(target name description requires static-define)
function(roam_pkg_config target name description requires static_define)
    set(ROAM_PC_RESOURCES "")
    set(ROAM_PC_LIBS_PRIVATE "")
    if(target STREQUAL "RoamWidgetUI")
        set(ROAM_PC_RESOURCES "${ROAM_PC_MODULE_RESOURCES}")
    elseif(target STREQUAL "QuiloRoam" AND NOT BUILD_SHARED_LIBS)
        set(ROAM_PC_LIBS_PRIVATE "Libs.private: -lpthread\n")
    endif()
    set(ROAM_PC_NAME ${name})
    set(ROAM_PC_DESCRIPTION "${description}")
    set(ROAM_PC_REQUIRES "${requires}")
    set(ROAM_PC_LIBRARY ${target}${ROAM_NAME_SUFFIX})
    if(NOT BUILD_SHARED_LIBS)
        set(ROAM_PC_CFLAGS " -D${static_define}")
    endif()
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RoamWidgetUI.pc.in
        ${PROJECT_BINARY_DIR}/pkgconfig/${target}${ROAM_NAME_SUFFIX}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${target}${ROAM_NAME_SUFFIX}.pc
        DESTINATION ${ROAM_INSTALL_PKGCONFIGDIR})
endfunction()
set(ROAM_PC_QT Qt${ROAM_QT_MAJOR})
roam_pkg_config(Pelta Pelta "The host UI platform layer of RoamWidgetUI"
    "${ROAM_PC_QT}Widgets >= ${ROAM_QT_MINIMUM}" PELTA_STATIC_DEFINE)
roam_pkg_config(QuiloRoam QuiloRoam "The roam scheme store of RoamWidgetUI"
    "Pelta${ROAM_NAME_SUFFIX} = ${PROJECT_VERSION}, ${ROAM_PC_QT}Core >= ${ROAM_QT_MINIMUM}"
    QUILOROAM_STATIC_DEFINE)
roam_pkg_config(RoamWidgetUI RoamWidgetUI
    "The viewpoint roaming panel, a Qt ${ROAM_QT_MAJOR} Widgets module"
    "QuiloRoam${ROAM_NAME_SUFFIX} = ${PROJECT_VERSION}, Pelta${ROAM_NAME_SUFFIX} = ${PROJECT_VERSION}, ${ROAM_PC_QT}Widgets >= ${ROAM_QT_MINIMUM}"
    ROAMWIDGETUI_STATIC_DEFINE)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    DESTINATION ${ROAM_INSTALL_DOCDIR})
