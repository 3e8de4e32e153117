# zor_add_library(name DIR dir [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [EXCLUDE file.cpp ...])
#   A static library of every .cpp below DIR (not recursive into sub-folders that
#   have their own library), but the EXCLUDE files (names relative to DIR, built into a
#   library of their own). Headers are included as "folder/File.h" from the root.
function(zor_add_library name)
    cmake_parse_arguments(ARG "" "DIR" "PUBLIC_LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources "${ARG_DIR}/${excluded}")
    endforeach()
    if(NOT sources)
        # A folder whose code is not written yet: a header-only stand-in keeps
        # its dependants linking.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_features(${name} PUBLIC cxx_std_17)
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# zor_add_test(name DIR dir LIBS ... [LABELS ...] [TIMEOUT s] [RESOURCE_LOCK name])
#   One GoogleTest executable of every .cpp in DIR, registered with ctest. Tests sharing a
#   RESOURCE_LOCK never run at the same time.
function(zor_add_test name)
    cmake_parse_arguments(ARG "" "DIR;TIMEOUT;RESOURCE_LOCK" "LIBS;LABELS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        ZOR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        ZOR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    if(ZOR_TEST_TIMEOUT_FACTOR)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${ZOR_TEST_TIMEOUT_FACTOR}")
    endif()
    # Tests never write into a real home: data folders (wave cache, bank, settings,
    # presets) go below the build folder.
    set(props TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "ZOR_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")
    if(ZOR_TEST_TIMEOUT_FACTOR GREATER 1)
        # The virtual display's own limit (tests/support/with-display.sh) stretches likewise
        # (a property of its own: the test discovery splits a list of variables).
        math(EXPR display_seconds "150 * ${ZOR_TEST_TIMEOUT_FACTOR}")
        list(APPEND props ENVIRONMENT_MODIFICATION "ZOR_DISPLAY_SECONDS=set:${display_seconds}")
    endif()
    if(ARG_LABELS)
        list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    if(ARG_RESOURCE_LOCK)
        list(APPEND props RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props}
        DISCOVERY_MODE PRE_TEST)
endfunction()

# zor_test_uses_plugin(test DEFINITION plugin_target)
#   The test program is built after the plug-in and finds its built bundle through the
#   C string DEFINITION (e.g. ZOR_VST3_BUNDLE). Nothing when the test was not added.
function(zor_test_uses_plugin test definition plugin)
    if(NOT TARGET ${test})
        return()
    endif()
    add_dependencies(${test} ${plugin})
    target_compile_definitions(${test} PRIVATE
        "${definition}=\"$<GENEX_EVAL:$<TARGET_PROPERTY:${plugin},JUCE_PLUGIN_ARTEFACT_FILE>>\"")
endfunction()
