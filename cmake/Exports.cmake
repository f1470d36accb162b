# Exports.cmake - the test that no class or function is exported by two of
# the suite's libraries (scripts/check-exported-classes over every shared
# library and plug-in module in a layer of suite_layers(), as built), and the
# test that the libraries loaded with the plug-in modules keep no thread
# storage placed at run time (scripts/check-module-tls).
#
# Each library exports its own code; a second definition exported from
# another would win or lose by the order the host loads them in. Call
# suite_exports_test(<test name>) once every library is declared.
include_guard(GLOBAL)

# The files of every shared library and plug-in module in a layer.
function(_suite_layered_libraries out)
    _suite_layers_targets(${CMAKE_SOURCE_DIR} targets)
    set(files "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_property(layer GLOBAL PROPERTY SUITE_LAYER_OF_${target})
        if(layer AND (type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY"))
            list(APPEND files $<TARGET_FILE:${target}>)
        endif()
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

function(suite_exports_test name)
    _suite_layered_libraries(files)
    # The plug-in modules' entry points: the host looks them up in each module.
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-exported-classes
             --module-entry zcrxEntryPoint --module-entry zcrxGetApiVersion ${files})
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 120)
endfunction()

# suite_module_tls_test(<test name> <program target>): no library that the
# program loads only with a plug-in module keeps thread-local variables that
# __tls_get_addr places at run time (scripts/check-module-tls says why).
function(suite_module_tls_test name program)
    _suite_layered_libraries(files)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-module-tls
             $<TARGET_FILE:${program}> ${files})
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 120)
endfunction()
