# Exports.cmake - the test that no class or function is exported by two of
# the suite's libraries (scripts/check-exported-classes over every shared
# library and plug-in module in a layer of suite_layers(), as built).
#
# Each library exports its own code; a second definition exported from
# another would win or lose by the order the host loads them in. Call
# suite_exports_test(<test name>) once every library is declared.
include_guard(GLOBAL)

function(suite_exports_test name)
    _suite_layers_targets(${CMAKE_SOURCE_DIR} targets)
    set(files "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_property(layer GLOBAL PROPERTY SUITE_LAYER_OF_${target})
        if(layer AND (type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY"))
            list(APPEND files $<TARGET_FILE:${target}>)
        endif()
    endforeach()
    # The plug-in modules' entry points: the host looks them up in each module.
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-exported-classes
             --module-entry zcrxEntryPoint --module-entry zcrxGetApiVersion ${files})
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 120)
endfunction()
