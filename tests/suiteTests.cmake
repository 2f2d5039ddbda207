# Run after a test program is built: lists its suites and writes their CTest entries, each running its suites' tests
# in one process. A suite of LONG_SUITES (Suite=seconds;...) has an entry of its own, named after it, with those
# seconds as its COST; the others share entries in runs of SUITES_PER_ENTRY, named after their suites joined by "+",
# as a sanitized program's start and leak check cost more than most suites' tests.
# Inputs: PROGRAM, WORKING_DIRECTORY, OUTPUT, LONG_SUITES, SUITES_PER_ENTRY.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed: ${result}")
endif()

set(content "")
function(add_entry name filter)
    string(APPEND content
        "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
    set(content "${content}" PARENT_SCOPE)
endfunction()

# The suites waiting for an entry they share, and their filters.
set(sharing "")
set(sharing_filters "")
macro(flush_sharing)
    # Compared as text: a lone suite named like a false constant (No, Off, Ignore) still gets its entry.
    if(NOT sharing STREQUAL "")
        list(JOIN sharing "+" name)
        list(JOIN sharing_filters ":" filter)
        add_entry("${name}" "${filter}")
        set(sharing "")
        set(sharing_filters "")
    endif()
endmacro()

# The listing's semicolons (in type names) must not split it.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(typed "")
foreach(line IN LISTS lines)
    # A suite line starts in the first column and ends its name with a dot ("Suite." or "Prefix/Suite/0.").
    if(NOT line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(filter "${suite}.*")
    # The instances of a typed suite ("Suite/0.", "Suite/1.", ...) are one suite, "Suite".
    if(suite MATCHES "^(.*)/[0-9]+$")
        set(suite "${CMAKE_MATCH_1}")
        set(filter "${suite}/*")
        list(FIND typed "${suite}" seen)
        if(NOT seen EQUAL -1)
            continue()
        endif()
        list(APPEND typed "${suite}")
    endif()
    set(cost "")
    foreach(long IN LISTS LONG_SUITES)
        if(long MATCHES "^${suite}=(.*)$")
            set(cost "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(cost OR SUITES_PER_ENTRY LESS_EQUAL 1)
        add_entry("${suite}" "${filter}")
        if(cost)
            string(APPEND content "set_tests_properties([==[${suite}]==] PROPERTIES COST ${cost})\n")
        endif()
        continue()
    endif()
    list(APPEND sharing "${suite}")
    list(APPEND sharing_filters "${filter}")
    list(LENGTH sharing count)
    if(count EQUAL SUITES_PER_ENTRY)
        flush_sharing()
    endif()
endforeach()
flush_sharing()
file(WRITE "${OUTPUT}" "${content}")
