# SPDX-License-Identifier: BSD-3-Clause
# Installs build trees of RoamWidgetUI into one prefix (cmake -P, from CTest), after building
# one afresh when asked, and checks what was installed.
#   PREFIX                     the prefix, emptied first
#   TREES                      build folders to install, "|"-separated, in this order
#   BUILD_SOURCE_DIR, BUILD_DIR, BUILD_ARGS ("|"-separated), GENERATOR, BUILD_TYPE, CXX_COMPILER
#                              a tree of the source folder to configure and build first (it
#                              is then installed too, after TREES)
#   NO_PATHS_OF                folders whose paths must appear in no installed library or
#                              object, "|"-separated
# Trees installed together must not write one file twice: each install's manifest is checked
# against those before it.
cmake_minimum_required(VERSION 3.20)

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
endfunction()

set(jobs 2)
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
endif()

string(REPLACE "|" ";" trees "${TREES}")
if(BUILD_DIR)
    string(REPLACE "|" ";" build_args "${BUILD_ARGS}")
    set(configure_args -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
    if(BUILD_TYPE)
        list(APPEND configure_args -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
    endif()
    run_step("Configuring ${BUILD_DIR}" ${CMAKE_COMMAND} -S ${BUILD_SOURCE_DIR} -B ${BUILD_DIR}
        -G ${GENERATOR} ${configure_args} ${build_args})
    run_step("Building ${BUILD_DIR}" ${CMAKE_COMMAND} --build ${BUILD_DIR} --parallel ${jobs}
        --config "${BUILD_TYPE}")
    list(APPEND trees ${BUILD_DIR})
endif()

file(REMOVE_RECURSE ${PREFIX})
set(installed "")
foreach(tree ${trees})
    file(REMOVE ${tree}/install_manifest.txt)
    run_step("Installing ${tree}" ${CMAKE_COMMAND} --install ${tree} --prefix ${PREFIX}
        --config "${BUILD_TYPE}")
    file(STRINGS ${tree}/install_manifest.txt files)
    foreach(file ${files})
        if(file IN_LIST installed)
            message(FATAL_ERROR "${tree} installs ${file}, which an install before it wrote already")
        endif()
    endforeach()
    list(APPEND installed ${files})
endforeach()

# No build path in a binary: __FILE__ and debug information are mapped at compile time, and
# the install replaces the build tree's RPATH.
string(REPLACE "|" ";" folders "${NO_PATHS_OF}")
foreach(file ${installed})
    if(NOT file MATCHES "\\.(so|a|o|dll|dylib|lib)([.0-9]*)$")
        continue()
    endif()
    foreach(folder ${folders})
        string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${folder}")
        file(STRINGS ${file} hits REGEX "${pattern}")
        if(hits)
            list(GET hits 0 hit)
            message(FATAL_ERROR "${file} holds the build path ${folder}: ${hit}")
        endif()
    endforeach()
endforeach()
list(LENGTH installed count)
message(STATUS "Installed ${count} files into ${PREFIX}")
