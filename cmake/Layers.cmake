# Layers.cmake - the one-way layers of the suite, checked at configure time.
#
# The top-level CMakeLists.txt lists the layers once, lowest first, each with
# its libraries in order:
#
#   suite_layers(
#       LAYER geometry Trigo2W
#       LAYER host     host
#       ...
#       TEST_ONLY      testsupport)
#
# When the configure ends, every target of the build is checked against it:
#   - a listed library links only the members listed before it in its own
#     layer and the libraries of lower layers;
#   - a test-side target (declared in a folder named tests, or under bench/)
#     and a program may link any library; only a test-side target or another
#     test-only library may link a TEST_ONLY one;
#   - nothing links a plug-in module (a MODULE library);
#   - every other library of ours must be in the list, so that a new one
#     cannot slip past the check.
# Direct links are read from the targets' link properties, public, private
# and interface ones alike, wherever and whenever they were added. A
# violation fails the configure with the linking target and the linked one.
include_guard(GLOBAL)

# suite_layers(LAYER <name> <library>... [LAYER ...] [TEST_ONLY <library>...])
function(suite_layers)
    set(layers "")
    set(layer "")
    set(mode "")
    set(rank 0)
    foreach(word IN LISTS ARGN)
        if(word STREQUAL "LAYER")
            set(mode name)
        elseif(word STREQUAL "TEST_ONLY")
            set(mode testonly)
            set(layer "test-only")
        elseif(mode STREQUAL "name")
            if(word IN_LIST layers)
                message(FATAL_ERROR "Layer check: the layer ${word} is listed twice")
            endif()
            set(layer ${word})
            list(APPEND layers ${word})
            set(mode members)
        elseif(mode STREQUAL "members" OR mode STREQUAL "testonly")
            get_property(seen GLOBAL PROPERTY SUITE_LAYER_OF_${word} SET)
            if(seen)
                message(FATAL_ERROR "Layer check: ${word} is listed twice in the layers")
            endif()
            math(EXPR rank "${rank} + 1")
            set_property(GLOBAL PROPERTY SUITE_LAYER_OF_${word} ${layer})
            if(mode STREQUAL "testonly")
                set_property(GLOBAL PROPERTY SUITE_TEST_ONLY_${word} TRUE)
            else()
                # Layers and their members are ranked in one sequence: a
                # member of a lower layer, or an earlier member of the same
                # layer, has the smaller rank.
                set_property(GLOBAL PROPERTY SUITE_RANK_OF_${word} ${rank})
            endif()
        else()
            message(FATAL_ERROR "Layer check: suite_layers() expects LAYER <name> first, not ${word}")
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY SUITE_LAYERS_DEFINED TRUE)
endfunction()

# Every target declared in dir and the folders below it.
function(_suite_layers_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _suite_layers_targets(${sub} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether a target belongs to the test side: declared in a tests folder or
# under bench/, or a test-only library.
function(_suite_layers_test_side target out)
    get_property(testonly GLOBAL PROPERTY SUITE_TEST_ONLY_${target})
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    if(testonly OR rel MATCHES "(^|/)tests(/|$)" OR rel MATCHES "^bench(/|$)")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The targets of ours a target links directly: its own link list and its
# interface, with generator expressions opened up and the markers of links
# added from other folders left out.
function(_suite_layers_links target out)
    set(found "")
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(items ${target} ${prop})
        if(NOT items)
            continue()
        endif()
        foreach(item IN LISTS items)
            if(item MATCHES "^::@")
                continue()
            endif()
            # $<LINK_ONLY:x> (a static library's private link) and other
            # generator expressions: any word in them may name a target,
            # after the expression's own name (LINK_ONLY:, CONFIG:, ...).
            if(TARGET ${item})
                set(words ${item})
            else()
                string(REPLACE "$<" ";" words "${item}")
                string(REGEX REPLACE "[>,]" ";" words "${words}")
                list(TRANSFORM words REPLACE "^[A-Za-z_]*:" "")
            endif()
            foreach(word IN LISTS words)
                if(NOT word OR NOT TARGET ${word})
                    continue()
                endif()
                get_target_property(aliased ${word} ALIASED_TARGET)
                if(aliased)
                    set(word ${aliased})
                endif()
                get_target_property(imported ${word} IMPORTED)
                if(NOT imported AND NOT word STREQUAL target)
                    list(APPEND found ${word})
                endif()
            endforeach()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES found)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

function(suite_check_layers)
    get_property(defined GLOBAL PROPERTY SUITE_LAYERS_DEFINED)
    if(NOT defined)
        message(FATAL_ERROR "Layer check: no suite_layers() list in the top-level CMakeLists.txt")
    endif()
    _suite_layers_targets(${CMAKE_SOURCE_DIR} targets)
    set(failures 0)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
            continue()
        endif()
        _suite_layers_test_side(${target} test_side)
        get_property(rank GLOBAL PROPERTY SUITE_RANK_OF_${target})
        get_property(layer GLOBAL PROPERTY SUITE_LAYER_OF_${target})
        set(free FALSE)
        if(test_side OR type STREQUAL "EXECUTABLE")
            set(free TRUE)
        elseif(NOT layer)
            message(SEND_ERROR "Layer check: the library ${target} is in no layer; "
                               "add it to suite_layers() in the top-level CMakeLists.txt")
            math(EXPR failures "${failures} + 1")
            continue()
        endif()
        _suite_layers_links(${target} links)
        foreach(linked IN LISTS links)
            get_target_property(linked_type ${linked} TYPE)
            get_property(linked_rank GLOBAL PROPERTY SUITE_RANK_OF_${linked})
            get_property(linked_layer GLOBAL PROPERTY SUITE_LAYER_OF_${linked})
            _suite_layers_test_side(${linked} linked_test_side)
            set(why "")
            if(linked_type STREQUAL "MODULE_LIBRARY")
                set(why "a plug-in module, which nothing may link")
            elseif(linked_test_side AND NOT test_side)
                set(why "a library only tests may link")
            elseif(free)
                # Tests and programs may link any other library.
            elseif(NOT linked_layer)
                set(why "a library in no layer")
            elseif(linked_rank GREATER_EQUAL rank)
                if(linked_layer STREQUAL layer)
                    set(why "listed after it in its own layer (${layer})")
                else()
                    set(why "of the higher layer ${linked_layer} (${target} is in ${layer})")
                endif()
            endif()
            if(why)
                message(SEND_ERROR "Layer check: ${target} links ${linked}, ${why}")
                math(EXPR failures "${failures} + 1")
            endif()
        endforeach()
    endforeach()
    if(failures GREATER 0)
        message(FATAL_ERROR "Layer check: ${failures} link(s) against the layers "
                            "listed in the top-level CMakeLists.txt")
    endif()
endfunction()

# The check runs when the top folder has been read, so that it sees every
# target and every link added after a target was declared.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL suite_check_layers)
