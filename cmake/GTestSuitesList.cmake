# Run by ctest: writes one add_test per suite of a GoogleTest program into `suites_file`.

function(kelonet_list_gtest_suites program name suites_file timeout environment)
    execute_process(COMMAND "${program}" --gtest_list_tests
        OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${program} could not list its tests (${result}):\n${listing}${errors}")
    endif()
    # A suite's line is "Suite." at the line start, maybe followed by "  # TypeParam = ...";
    # its tests follow on indented lines.
    string(REPLACE "\n" ";" lines "${listing}")
    set(content "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #]+)\\.(  #.*)?$")
            set(test "${name}.${CMAKE_MATCH_1}")
            string(APPEND content
                "add_test([==[${test}]==] [==[${program}]==] [==[--gtest_filter=${CMAKE_MATCH_1}.*]==])\n"
                "set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT ${timeout}"
                " ENVIRONMENT [==[${environment}]==])\n")
        endif()
    endforeach()
    if(content STREQUAL "")
        message(FATAL_ERROR "${program} lists no tests:\n${listing}")
    endif()
    file(WRITE "${suites_file}" "${content}")
endfunction()
