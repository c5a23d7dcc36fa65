# SPDX-License-Identifier: BSD-3-Clause
# Translations built with Qt's LinguistTools: roam_add_translations(target ts...)
# compiles the .ts files into .qm files in ${ROAM_TRANSLATIONS_OUTPUT_DIR} (the
# translations folder beside the programs) and lists them in <target>_QM_FILES.
# roam_add_translations_check(name sources... TS ts...) adds a test that fails while
# lupdate would still change a .ts file (texts without a translation, or gone).
set(ROAM_TRANSLATIONS_OUTPUT_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations)

function(roam_add_translations target)
    set(ts_files)
    foreach(ts ${ARGN})
        get_filename_component(ts ${ts} ABSOLUTE)
        list(APPEND ts_files ${ts})
    endforeach()
    set_source_files_properties(${ts_files} PROPERTIES OUTPUT_LOCATION ${ROAM_TRANSLATIONS_OUTPUT_DIR})
    if(ROAM_QT_MAJOR STREQUAL "5")
        qt5_add_translation(qm_files ${ts_files})
    else()
        qt6_add_translation(qm_files ${ts_files})
    endif()
    add_custom_target(${target} ALL DEPENDS ${qm_files})
    set(${target}_QM_FILES ${qm_files} PARENT_SCOPE)
endfunction()

function(roam_add_translations_check name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;TS")
    if(NOT ROAM_TESTING OR NOT TARGET Qt${ROAM_QT_MAJOR}::lupdate)
        return()
    endif()
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND}
            -DLUPDATE=$<TARGET_FILE:Qt${ROAM_QT_MAJOR}::lupdate>
            "-DSOURCES=${arg_SOURCES}" "-DTS_FILES=${arg_TS}"
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckTranslations.cmake)
endfunction()
