# Suite.cmake - the one place where targets get their compiler rules.
#
# Libraries, programs, tests and benchmarks are all declared through these
# functions so that warnings, visibility, sanitizers and export macros are the
# same everywhere and a new target cannot forget one of them.
include_guard(GLOBAL)
include(GenerateExportHeader)

set(SUITE_EXPORT_DIR ${CMAKE_BINARY_DIR}/exports)

# Optimised builds define NDEBUG; the checked build keeps assert() working
# without giving up the optimiser, so that it still runs every test in time.
option(SUITE_ASSERTIONS "Keep assertions in optimised builds (no NDEBUG)" OFF)

# Real data for tests and benchmarks, used in place: the shared folder
# beside the checkout, or where this says.
set(SUITE_SHARED_DATA_DIR "${PROJECT_SOURCE_DIR}/../shared/data"
    CACHE PATH "The shared data folder the tests and benchmarks read")

# Warnings applied to every target of ours.
function(suite_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
        -Wcast-align -Wunused -Woverloaded-virtual
        -Wformat=2 -Wimplicit-fallthrough)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wshadow=local)
    endif()
    if(SUITE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

function(suite_sanitize target)
    if(SUITE_ASSERTIONS)
        target_compile_options(${target} PRIVATE -UNDEBUG)
    endif()
    if(SUITE_SANITIZE)
        target_compile_options(${target} PRIVATE
            -fsanitize=address,undefined -fno-omit-frame-pointer
            -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# Rules shared by every target: warnings, sanitizers, and floating point that
# rounds every product on its own (the exact predicates depend on it).
function(suite_common target)
    suite_warnings(${target})
    suite_sanitize(${target})
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# suite_library(<name> [FOLDER_INCLUDE <dir>] SOURCES ... [PUBLIC_LINKS ...] [PRIVATE_LINKS ...]
#               [EXPORT_MACRO <macro>] [STATIC])
# A shared library with hidden visibility, an export header
# <name>_export.h defining <EXPORT_MACRO> (default <NAME>_EXPORT), public
# headers in <folder>/include, and -Wl,--no-undefined so that a missing
# dependency is a link error rather than a load-time surprise.
function(suite_library name)
    cmake_parse_arguments(ARG "STATIC" "EXPORT_MACRO;OUTPUT_NAME" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
    if(ARG_STATIC)
        add_library(${name} STATIC ${ARG_SOURCES})
    else()
        add_library(${name} SHARED ${ARG_SOURCES})
    endif()
    suite_common(${name})
    string(TOUPPER ${name} upper)
    if(NOT ARG_EXPORT_MACRO)
        set(ARG_EXPORT_MACRO ${upper}_EXPORT)
    endif()
    generate_export_header(${name}
        EXPORT_MACRO_NAME ${ARG_EXPORT_MACRO}
        EXPORT_FILE_NAME ${SUITE_EXPORT_DIR}/${name}_export.h
        STATIC_DEFINE ${upper}_STATIC)
    if(ARG_STATIC)
        target_compile_definitions(${name} PUBLIC ${upper}_STATIC)
    endif()
    set_target_properties(${name} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    if(ARG_OUTPUT_NAME)
        set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
    endif()
    target_include_directories(${name} PUBLIC
        ${CMAKE_CURRENT_SOURCE_DIR}/include ${SUITE_EXPORT_DIR}
        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    # A sanitized clang build leaves the fuzzer's runtime symbols to the
    # program, so only ordinary builds insist on a fully resolved library.
    if(NOT ARG_STATIC AND NOT SUITE_FUZZ)
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    if(ARG_PUBLIC_LINKS)
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS})
    endif()
    if(ARG_PRIVATE_LINKS)
        target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LINKS})
    endif()
endfunction()

# suite_module(<name> SOURCES ... LINKS ...): a plug-in module of the host,
# a shared object named <name>.zrx that the host loads with dlopen.
function(suite_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    suite_common(${name})
    set_target_properties(${name} PROPERTIES
        PREFIX "" SUFFIX ".zrx"
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/include)
    if(NOT SUITE_FUZZ)
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()

# suite_program(<name> SOURCES ... LINKS ...)
function(suite_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    suite_common(${name})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()

# suite_test(<name> SOURCES ... LINKS ... [LABELS ...] [ENV ...])
# A GoogleTest program; each TEST is its own CTest case, labelled "unit"
# unless other labels are given. Tests run from the source folder so that
# fixtures are found by relative path.
function(suite_test name)
    if(NOT SUITE_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LINKS;LABELS;ENV" ${ARGN})
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    suite_common(${name})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        SUITE_BINARY_DIR="${PROJECT_BINARY_DIR}"
        SUITE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        SUITE_SHARED_DATA_DIR="${SUITE_SHARED_DATA_DIR}")
    set(props LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT})
    if(ARG_ENV)
        list(APPEND props ENVIRONMENT "${ARG_ENV}")
    endif()
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ${props})
endfunction()

# suite_bench(<name> SOURCES ... LINKS ...): a Google Benchmark program.
# Benchmarks are never run by ctest; they measure, they do not judge.
function(suite_bench name)
    if(NOT SUITE_BENCH)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    suite_common(${name})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE
        SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        SUITE_SHARED_DATA_DIR="${SUITE_SHARED_DATA_DIR}")
endfunction()

# suite_fuzz(<name> SOURCES ... LINKS ... [CORPUS <dir> ...] [INPUTS <file> ...] [SECONDS <n>]
#            [TIMEOUT <s>] [RSS_MB <m>])
# A libFuzzer target. The first <dir> holds its regression inputs, one file
# each (the input of every finding is kept there); more folders (fixtures
# the target starts from as well) and INPUTS name more that live elsewhere. Every build replays all of them through the target's own checks
# as the test <name>.replay, so a finding once fixed stays fixed in every
# configuration. A clang build with SUITE_FUZZ=ON also builds the fuzzer and
# registers a run of <n> seconds (SUITE_FUZZ_SECONDS overrides), starting
# from the regression inputs, as the test <name> labelled "fuzz"; what it
# learns goes to <build>/fuzz/<name>/, never into the source tree.
#
# Every run bounds each input: one that takes more than <s> seconds
# (SUITE_FUZZ_TIMEOUT, default 10) or more than <m> MB of memory
# (SUITE_FUZZ_RSS_MB, default 2048, which also caps a single allocation) is
# a finding like a crash, so that a file that takes seconds or gigabytes to
# read is found, not waited for.
set(SUITE_FUZZ_REPLAY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/FuzzReplay.cpp)
set(SUITE_FUZZ_TIMEOUT 10 CACHE STRING "Seconds a fuzz target may take for one input")
set(SUITE_FUZZ_RSS_MB 2048 CACHE STRING "Megabytes a fuzz target may hold for one input")
function(suite_fuzz name)
    cmake_parse_arguments(ARG "" "SECONDS;TIMEOUT;RSS_MB" "SOURCES;LINKS;CORPUS;INPUTS" ${ARGN})
    set(inputs)
    if(ARG_CORPUS)
        list(APPEND inputs ${ARG_CORPUS})
    endif()
    list(APPEND inputs ${ARG_INPUTS})
    if(SUITE_TESTS)
        add_executable(${name}_replay ${ARG_SOURCES} ${SUITE_FUZZ_REPLAY_SOURCE})
        suite_common(${name}_replay)
        target_include_directories(${name}_replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name}_replay PRIVATE ${ARG_LINKS})
        add_test(NAME ${name}.replay COMMAND ${name}_replay ${inputs})
        set_tests_properties(${name}.replay PROPERTIES LABELS unit TIMEOUT 300)
    endif()
    if(NOT SUITE_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    suite_warnings(${name})
    if(SUITE_ASSERTIONS)
        target_compile_options(${name} PRIVATE -UNDEBUG)
    endif()
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -ffp-contract=off)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
    if(NOT ARG_SECONDS)
        set(ARG_SECONDS 60)
    endif()
    if(SUITE_FUZZ_SECONDS)
        set(ARG_SECONDS ${SUITE_FUZZ_SECONDS})
    endif()
    if(SUITE_TESTS)
        # New inputs go to the first folder; the regression inputs are read.
        set(work ${CMAKE_BINARY_DIR}/fuzz/${name})
        file(MAKE_DIRECTORY ${work}/corpus)
        set(dirs)
        if(ARG_CORPUS)
            list(APPEND dirs ${ARG_CORPUS})
        endif()
        if(NOT ARG_TIMEOUT)
            set(ARG_TIMEOUT ${SUITE_FUZZ_TIMEOUT})
        endif()
        if(NOT ARG_RSS_MB)
            set(ARG_RSS_MB ${SUITE_FUZZ_RSS_MB})
        endif()
        add_test(NAME ${name}
                 COMMAND ${name} -max_total_time=${ARG_SECONDS} -timeout=${ARG_TIMEOUT}
                         -rss_limit_mb=${ARG_RSS_MB} -malloc_limit_mb=${ARG_RSS_MB}
                         -print_final_stats=1 -artifact_prefix=${work}/ ${work}/corpus ${dirs})
        math(EXPR limit "${ARG_SECONDS} + 300")
        set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${limit})
    endif()
endfunction()
