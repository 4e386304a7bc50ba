# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
# The pupils' files have one door, players/store.h: the store's parts in
# players/store/ are included by players/ alone, never through one of its
# public headers, and by the suites that test those parts themselves.
#   cmake -DROOT=<source tree> -P tests/door.cmake
cmake_minimum_required(VERSION 3.21)
set(parts_suites
    # the file's format, its safe writing, the listing and the names allowed
    tests/tst_players.cpp
    # renaming, setting a level and trashing, down to the moves themselves
    tests/tst_care.cpp
    # the locks that say a pupil plays, and the program that holds one
    tests/tst_inuse.cpp
    tests/second_program.cpp
    # the lock and the replacing of a file on shared file systems
    tests/tst_shared.cpp
    # two writers racing on one file
    tests/tst_concurrent.cpp)

file(GLOB top RELATIVE "${ROOT}" "${ROOT}/*")
set(sources)
foreach(entry IN LISTS top)
    if(IS_DIRECTORY "${ROOT}/${entry}" AND NOT entry MATCHES "^(build|\\.)")
        file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${entry}/*.h" "${ROOT}/${entry}/*.cpp")
        list(APPEND sources ${found})
    endif()
endforeach()

set(breaches)
foreach(source IN LISTS sources)
    if(source MATCHES "^players/store/" OR source IN_LIST parts_suites)
        continue()
    endif()
    # players/'s own sources may use the parts; its public headers may not,
    # or every file that includes them would see the parts too.
    if(source MATCHES "^players/[^/]+\\.cpp$")
        continue()
    endif()
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"players/store/")
    foreach(line IN LISTS includes)
        list(APPEND breaches "${source}: ${line}")
    endforeach()
endforeach()

list(LENGTH sources scanned)
if(scanned LESS 100)
    message(FATAL_ERROR "only ${scanned} sources found under ${ROOT}: is ROOT the source tree?")
endif()
if(breaches)
    list(JOIN breaches "\n  " listed)
    message(FATAL_ERROR "the store's parts included past its door, players/store.h:\n  ${listed}")
endif()
message(STATUS "${scanned} sources, none past the store's door")
