# SPDX-License-Identifier: BSD-3-Clause
# Copies of the samples beside the executable, so that saving never touches the source tree;
# the road project belongs with the schemes. Made once: a copy the user edited and saved
# stays as saved through later configures, builds and runs.
#   include(RoamSamples) then roam_copy_samples(<examples dir> <destination dir>), or
#   cmake -DEXAMPLES=<dir> -DDESTINATION=<dir> -P RoamSamples.cmake
set(ROAM_SAMPLE_FILES sample-schemes.json sample-road.json)

function(roam_copy_samples examples destination)
    foreach(sample ${ROAM_SAMPLE_FILES})
        if(EXISTS ${examples}/${sample} AND NOT EXISTS ${destination}/${sample})
            file(COPY ${examples}/${sample} DESTINATION ${destination})
        endif()
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    roam_copy_samples(${EXAMPLES} ${DESTINATION})
endif()
