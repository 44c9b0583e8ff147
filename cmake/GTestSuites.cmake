# One test per GoogleTest suite: the tests of a suite run together in one process, which spares
# a process start (an application, the framework's set-up) per test. The suites are listed when
# ctest runs, from the built program, and listed again whenever the program was rebuilt.

set(KELONET_GTEST_SUITES_LISTER ${CMAKE_CURRENT_LIST_DIR}/GTestSuitesList.cmake)

# kelonet_add_gtest_suites(<target> TIMEOUT <seconds per suite> [ENVIRONMENT <var=value>...])
# Registers the suites of <target> as tests named <target>.<suite>.
function(kelonet_add_gtest_suites target)
    cmake_parse_arguments(arg "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
    file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(suites_file [==[${base}.cmake]==])
if(NOT EXISTS \"\${program}\")
    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
else()
    if(NOT EXISTS \"\${suites_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${suites_file}\" OR
       \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${suites_file}\")
        include([==[${KELONET_GTEST_SUITES_LISTER}]==])
        kelonet_list_gtest_suites(\"\${program}\" [==[${target}]==] \"\${suites_file}\"
            [==[${arg_TIMEOUT}]==] [==[${arg_ENVIRONMENT}]==])
    endif()
    include(\"\${suites_file}\")
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
