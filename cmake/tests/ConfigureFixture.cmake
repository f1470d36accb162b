# ConfigureFixture.cmake - configures the layer fixture with one planted link
# (or none) in a fresh folder and judges the outcome.
#
#   cmake -DFIXTURE=<dir> -DBUILD=<dir> -DMODULES=<cmake dir> -DGENERATOR=<gen>
#         -DCOMPILER=<cc> [-DPLANT=<case>] [-DEXPECT=<name>,<name>...] -P ConfigureFixture.cmake
#
# Without EXPECT the configure must succeed; with it, it must fail and its
# output must name every expected target.
file(REMOVE_RECURSE ${BUILD})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${BUILD} -G ${GENERATOR}
            -DCMAKE_C_COMPILER=${COMPILER} -DSUITE_CMAKE_MODULES=${MODULES} -DPLANT=${PLANT}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
file(REMOVE_RECURSE ${BUILD})

if(NOT EXPECT)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the fixture without a planted link failed to configure:\n${out}")
    endif()
    return()
endif()

if(result EQUAL 0)
    message(FATAL_ERROR "the planted link '${PLANT}' passed the configure:\n${out}")
endif()
# The error names the pair on one line, so a message naming only one of them
# (or naming them in unrelated errors) does not pass.
string(REPLACE "," ";" names "${EXPECT}")
# CMake wraps a long message onto indented lines: join them first.
string(REPLACE "\n  " " " joined "${out}")
string(REGEX MATCHALL "Layer check: [^\n]*" lines "${joined}")
set(hit FALSE)
foreach(line IN LISTS lines)
    set(all TRUE)
    foreach(name IN LISTS names)
        if(NOT line MATCHES "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)")
            set(all FALSE)
        endif()
    endforeach()
    if(all)
        set(hit TRUE)
    endif()
endforeach()
if(NOT hit)
    message(FATAL_ERROR "no layer check error names ${EXPECT}:\n${out}")
endif()
