# Configures, builds and runs one consumer project (cmake -P, from CTest).
#   SOURCE_DIR, BINARY_DIR   the consumer project and its build folder
#   GENERATOR, BUILD_TYPE, CXX_COMPILER   as in the tree under test
#   ROAM_SOURCE_DIR, QT_MAJOR   for a consumer that vendors the tree
#   INSTALL_FROM, PREFIX     first install that build tree into PREFIX (emptied)
#   EXPECT_TRANSLATIONS      the installed package must hold the module's translations
# CMAKE_BUILD_PARALLEL_LEVEL from the environment limits the build jobs (default 2).
cmake_minimum_required(VERSION 3.20)

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()

set(jobs 2)
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
endif()
set(configure_args -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
if(BUILD_TYPE)
    list(APPEND configure_args -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
endif()
if(ROAM_SOURCE_DIR)
    list(APPEND configure_args -DROAM_SOURCE_DIR=${ROAM_SOURCE_DIR} -DCONSUMER_QT_MAJOR=${QT_MAJOR})
endif()

if(INSTALL_FROM)
    file(REMOVE_RECURSE ${PREFIX})
    run_step("Installing ${INSTALL_FROM}" ${CMAKE_COMMAND} --install ${INSTALL_FROM} --prefix ${PREFIX} --config "${BUILD_TYPE}")
    list(APPEND configure_args -DCMAKE_PREFIX_PATH=${PREFIX}
        -DEXPECT_TRANSLATIONS=${EXPECT_TRANSLATIONS})
endif()

run_step("Configuring ${SOURCE_DIR}" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR} ${configure_args})
if(step_output MATCHES "CMake [A-Za-z ]*Warning")
    message(FATAL_ERROR "Configuring ${SOURCE_DIR} warned:\n${step_output}")
endif()
run_step("Building ${SOURCE_DIR}" ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel ${jobs} --config "${BUILD_TYPE}")

file(GLOB_RECURSE consumer LIST_DIRECTORIES false "${BINARY_DIR}/bin/RoamConsumer${CMAKE_EXECUTABLE_SUFFIX}")
if(NOT consumer)
    file(GLOB_RECURSE consumer LIST_DIRECTORIES false "${BINARY_DIR}/bin/RoamConsumer.exe")
endif()
if(NOT consumer)
    message(FATAL_ERROR "No RoamConsumer program under ${BINARY_DIR}/bin")
endif()
list(GET consumer 0 consumer)
run_step("Running ${consumer}" ${consumer})
message(STATUS "${step_output}")
