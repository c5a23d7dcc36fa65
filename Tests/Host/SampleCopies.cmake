# SPDX-License-Identifier: BSD-3-Clause
# The sample copies `./build.sh run` opens: made by the first configure, kept as the user saved
# them by every later one, and named by the README as the program finds them.
#   cmake -DSOURCE=<source tree> -DWORK=<dir> -DRUNTIME_DIR=<bin, relative to the build dir>
#         -P SampleCopies.cmake
cmake_minimum_required(VERSION 3.20)
set(examples ${SOURCE}/Examples)
set(copy ${CMAKE_COMMAND} -DEXAMPLES=${examples} -DDESTINATION=${WORK}
    -P ${SOURCE}/cmake/RoamSamples.cmake)
include(${SOURCE}/cmake/RoamSamples.cmake) # for ROAM_SAMPLE_FILES
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})


# The first configure copies every sample.
execute_process(COMMAND ${copy} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the copy step failed")
endif()
foreach(sample ${ROAM_SAMPLE_FILES})
    file(SHA256 ${examples}/${sample} original)
    file(SHA256 ${WORK}/${sample} copied)
    if(NOT original STREQUAL copied)
        message(FATAL_ERROR "${sample} was not copied as it is")
    endif()
    # The user edits and saves the copy.
    file(APPEND ${WORK}/${sample} "\n")
    file(SHA256 ${WORK}/${sample} edited_${sample})
endforeach()

# Every later configure, the second `./build.sh run` among them, keeps the edits.
execute_process(COMMAND ${copy} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the copy step failed the second time")
endif()
foreach(sample ${ROAM_SAMPLE_FILES})
    file(SHA256 ${WORK}/${sample} kept)
    if(NOT kept STREQUAL edited_${sample})
        message(FATAL_ERROR "a second run copied the sample over the edited ${sample}")
    endif()
endforeach()

# The program RoamHost that `./build.sh run` starts, and the file it opens: the sample copy
# beside it, under the name main.cpp looks for.
file(STRINGS ${SOURCE}/build.sh started REGEX "^[ \t]*exec [^ ]+/RoamHost")
list(GET started 0 started)
string(REGEX REPLACE "^[ \t]*exec ([^ ]+)/RoamHost.*" "\\1" programDir "${started}")
if(NOT programDir MATCHES "/${RUNTIME_DIR}$")
    message(FATAL_ERROR "build.sh starts RoamHost in ${programDir}, not in the build's ${RUNTIME_DIR}")
endif()
file(READ ${SOURCE}/HostApp/main.cpp main)
string(REGEX MATCH "kSampleFileName\\[\\] = \"([^\"]+)\"" found "${main}")
set(sampleName ${CMAKE_MATCH_1})
if(NOT sampleName OR NOT sampleName IN_LIST ROAM_SAMPLE_FILES)
    message(FATAL_ERROR "RoamHost looks for \"${sampleName}\", which is not copied")
endif()
file(READ ${SOURCE}/README.md readme)
string(REGEX MATCH "`\\./build\\.sh run`[ \n]+opens[ \n]+RoamHost[ \n]+on[ \n]+`([^`]+)`" found
    "${readme}")
if(NOT found)
    message(FATAL_ERROR "the README does not say which file `./build.sh run` opens")
endif()
set(named ${CMAKE_MATCH_1})
if(NOT named STREQUAL "${programDir}/${sampleName}")
    message(FATAL_ERROR "the README names ${named}; RoamHost opens ${programDir}/${sampleName}")
endif()
message(STATUS "${named} is made once and kept")
