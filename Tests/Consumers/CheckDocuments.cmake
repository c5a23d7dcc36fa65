# SPDX-License-Identifier: BSD-3-Clause
# The documents an integrator reads agree with the tree (cmake -P, from CTest):
#   CHANGELOG   its newest release is VERSION, the project's version
#   README      holds MINIMAL_HOST, the minimal host the consumer tests build, word for word
cmake_minimum_required(VERSION 3.20)

file(STRINGS ${CHANGELOG} releases REGEX "^## \\[[0-9]")
list(GET releases 0 newest)
if(NOT newest MATCHES "^## \\[${VERSION}\\]")
    message(FATAL_ERROR "${CHANGELOG}: the newest release is '${newest}', the project is ${VERSION}")
endif()

# The README indents its code blocks by four spaces.
file(READ ${README} readme)
file(STRINGS ${MINIMAL_HOST} lines)
set(block "")
set(first ON)
foreach(line IN LISTS lines)
    # (Without the file's licence line; list operations would lose the lines' semicolons.)
    if(first AND line MATCHES "SPDX-License-Identifier")
        set(first OFF)
        continue()
    endif()
    set(first OFF)
    if(line STREQUAL "")
        string(APPEND block "\n")
    else()
        string(APPEND block "    ${line}\n")
    endif()
endforeach()
string(FIND "${readme}" "${block}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${README} does not show ${MINIMAL_HOST} as it is (indented by four spaces)")
endif()
