# Run after a test program is built: lists its suites and writes one CTest entry per suite, named after it and
# running the suite's tests in one process. Inputs: PROGRAM, WORKING_DIRECTORY, OUTPUT, LONG_SUITES (Suite=seconds;...).
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed: ${result}")
endif()
# The listing's semicolons (in type names) must not split it.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(typed "")
foreach(line IN LISTS lines)
    # A suite line starts in the first column and ends its name with a dot ("Suite." or "Prefix/Suite/0.").
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        set(filter "${suite}.*")
        # The instances of a typed suite ("Suite/0.", "Suite/1.", ...) share one entry, "Suite": each alone would
        # pay a sanitized program's start for a few milliseconds of tests.
        if(suite MATCHES "^(.*)/[0-9]+$")
            set(suite "${CMAKE_MATCH_1}")
            set(filter "${suite}/*")
            list(FIND typed "${suite}" seen)
            if(NOT seen EQUAL -1)
                continue()
            endif()
            list(APPEND typed "${suite}")
        endif()
        string(APPEND content
            "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
            "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
        foreach(long IN LISTS LONG_SUITES)
            if(long MATCHES "^${suite}=(.*)$")
                string(APPEND content "set_tests_properties([==[${suite}]==] PROPERTIES COST ${CMAKE_MATCH_1})\n")
            endif()
        endforeach()
    endif()
endforeach()
file(WRITE "${OUTPUT}" "${content}")
