# SPDX-License-Identifier: BSD-3-Clause
# Runs RoamHost on fresh copies of the samples and checks how it ends:
#   cmake -DROAMHOST=exe -DEXAMPLES=dir -DWORK=dir "-DARGS=a|b" -DEXIT=0|nonzero|N
#         -DOUTPUT=regex [-DSCHEMES=sample|broken|absent|storyboard|emptyStoryboard]
#         [-DROAD=sample|broken|absent]
#         [-DUNCHANGED=ON] -P RunRoamHost.cmake
# The scheme file's path comes last on the command line. UNCHANGED: its bytes after the
# run are those before it (a refusal changes nothing).
string(REPLACE "|" ";" ARGS "${ARGS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(schemes ${WORK}/sample-schemes.json)
if(NOT SCHEMES OR SCHEMES STREQUAL "sample")
    file(COPY ${EXAMPLES}/sample-schemes.json DESTINATION ${WORK})
elseif(SCHEMES STREQUAL "broken")
    file(READ ${EXAMPLES}/sample-schemes.json text)
    string(SUBSTRING "${text}" 0 200 text) # cut short
    file(WRITE ${schemes} "${text}")
elseif(SCHEMES MATCHES "[sS]toryboard$")
    # The samples with a storyboard: 2 s of the main line fading 0.5 s into a 1 s title card
    # (2.5 s), or one without shots.
    if(SCHEMES STREQUAL "storyboard")
        set(shots "{\"scheme\": \"主线漫游\", \"in\": 2, \"out\": 4, \"fade\": 0.5}, {\"card\": \"新桥方案\", \"duration\": 1}")
    endif()
    file(READ ${EXAMPLES}/sample-schemes.json text)
    string(REGEX REPLACE "\n}[\n]*$" ",\n    \"storyboard\": {\"shots\": [${shots}]}\n}\n" text "${text}")
    file(WRITE ${schemes} "${text}")
endif()
if(NOT ROAD OR ROAD STREQUAL "sample")
    file(COPY ${EXAMPLES}/sample-road.json DESTINATION ${WORK})
elseif(ROAD STREQUAL "broken")
    file(READ ${EXAMPLES}/sample-road.json text)
    string(REPLACE "\"width\": 15.0" "\"width\": \"wide\"" text "${text}")
    file(WRITE ${WORK}/sample-road.json "${text}")
endif()
if(EXISTS ${schemes})
    file(SHA256 ${schemes} before)
endif()

execute_process(COMMAND ${ROAMHOST} ${ARGS} ${schemes}
    RESULT_VARIABLE exitCode OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(all "${out}${err}")
message(STATUS "exit ${exitCode}:\n${all}")

if(EXIT STREQUAL "nonzero")
    if(exitCode EQUAL 0)
        message(FATAL_ERROR "expected a failure, RoamHost ended with 0")
    endif()
elseif(NOT exitCode EQUAL EXIT)
    message(FATAL_ERROR "expected exit ${EXIT}, got ${exitCode}")
endif()
if(NOT all MATCHES "${OUTPUT}")
    message(FATAL_ERROR "the output does not match ${OUTPUT}")
endif()
if(UNCHANGED)
    if(DEFINED before)
        file(SHA256 ${schemes} after)
        if(NOT before STREQUAL after)
            message(FATAL_ERROR "the scheme file changed")
        endif()
    elseif(EXISTS ${schemes})
        message(FATAL_ERROR "a scheme file was made")
    endif()
    file(GLOB leftovers ${WORK}/*.bak ${WORK}/*~)
    if(leftovers)
        message(FATAL_ERROR "files were left: ${leftovers}")
    endif()
endif()
