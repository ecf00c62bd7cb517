# Warnings as errors for our own code only; Qt and GoogleTest headers come in as system headers.
# The instrumented builds (fuzzing with clang, sanitizers) keep the warnings but do not
# stop on them: the instrumentation makes GCC's bounds warnings misfire.
function(orvan_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(NOT ORVAN_FUZZ AND NOT ORVAN_SANITIZE)
        target_compile_options(${target} PRIVATE -Werror -Wno-error=deprecated-declarations)
    endif()
endfunction()

# A library made of every source in one folder (not recursive), so that a new class
# is picked up by dropping its files into the folder of its layer.
function(orvan_folder_library name folder)
    file(GLOB _cpp CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(NOT _cpp)
        # Ports only, so far: headers need no archive.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARGN})
        return()
    endif()
    file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    orvan_warnings(${name})
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One GoogleTest executable per test folder, with the sandboxing main of tests/support.
function(orvan_folder_test name folder)
    file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    if(NOT _sources)
        return()
    endif()
    add_executable(${name} ${_sources})
    orvan_warnings(${name})
    target_link_libraries(${name} PRIVATE orvan_test_support ${ARGN})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
