# SPDX-License-Identifier: BSD-3-Clause
# Configures, builds and runs one consumer project (cmake -P, from CTest).
#   SOURCE_DIR, BINARY_DIR   the consumer project and its build folder
#   GENERATOR, BUILD_TYPE, CXX_COMPILER   as in the tree under test
#   CONSUMER_ARGS            further configure arguments, separated by "|"
#   PREFIX                   where the consumer finds installed packages (InstallTree.cmake)
#   EXPECT_CONFIGURE_ERROR   configuring must fail with output matching this expression
#   PROGRAMS                 the programs to run, "|"-separated (default RoamConsumer); each
#                            must exit with 0
#   ALIVE_PROGRAMS           programs that must still run after two seconds (hosts that wait
#                            for their user); they are stopped then
# CMAKE_BUILD_PARALLEL_LEVEL from the environment limits the build jobs (default 2).
cmake_minimum_required(VERSION 3.20)

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()

# find_program(name): the consumer's program of that name under BINARY_DIR/bin.
function(find_consumer_program name out)
    file(GLOB_RECURSE found LIST_DIRECTORIES false
        "${BINARY_DIR}/bin/${name}${CMAKE_EXECUTABLE_SUFFIX}" "${BINARY_DIR}/bin/${name}.exe")
    if(NOT found)
        message(FATAL_ERROR "No ${name} program under ${BINARY_DIR}/bin")
    endif()
    list(GET found 0 found)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

set(jobs 2)
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
endif()
set(configure_args -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
if(BUILD_TYPE)
    list(APPEND configure_args -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
endif()
if(PREFIX)
    list(APPEND configure_args -DCMAKE_PREFIX_PATH=${PREFIX})
endif()
string(REPLACE "|" ";" extra_args "${CONSUMER_ARGS}")
list(APPEND configure_args ${extra_args})

# Configured afresh each time, so that a cached package location never hides a fault.
file(REMOVE_RECURSE ${BINARY_DIR})
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR} ${configure_args})
if(DEFINED EXPECT_CONFIGURE_ERROR)
    execute_process(COMMAND ${configure} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
        message(FATAL_ERROR "Configuring ${SOURCE_DIR} succeeded, but should have failed:\n${output}")
    endif()
    # CMake breaks long messages into lines.
    string(REGEX REPLACE "[ \n]+" " " flat "${output}")
    if(NOT flat MATCHES "${EXPECT_CONFIGURE_ERROR}")
        message(FATAL_ERROR "Configuring ${SOURCE_DIR} failed without saying "
            "'${EXPECT_CONFIGURE_ERROR}':\n${output}")
    endif()
    message(STATUS "Configuring failed as it should:\n${output}")
    return()
endif()

run_step("Configuring ${SOURCE_DIR}" ${configure})
if(step_output MATCHES "CMake [A-Za-z ]*Warning")
    message(FATAL_ERROR "Configuring ${SOURCE_DIR} warned:\n${step_output}")
endif()
run_step("Building ${SOURCE_DIR}" ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel ${jobs} --config "${BUILD_TYPE}")

if(NOT DEFINED PROGRAMS)
    set(PROGRAMS RoamConsumer)
endif()
string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(name ${programs})
    find_consumer_program(${name} program)
    run_step("Running ${program}" ${program})
    message(STATUS "${step_output}")
endforeach()

string(REPLACE "|" ";" alive_programs "${ALIVE_PROGRAMS}")
foreach(name ${alive_programs})
    find_consumer_program(${name} program)
    execute_process(COMMAND ${program} TIMEOUT 2
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result MATCHES "timeout")
        message(FATAL_ERROR "${program} ended by itself (${result}) instead of waiting for its user:\n${output}")
    endif()
    message(STATUS "${name} ran until it was stopped")
endforeach()
