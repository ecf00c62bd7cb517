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
    orvan_layer(${name} ${folder})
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

# Records `folder` as the sources of library `name`, so that the layering test can check
# that the folder includes headers of the libraries it links only.
function(orvan_layer name folder)
    set_property(GLOBAL APPEND PROPERTY ORVAN_LAYERS ${name})
    file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR} ${folder})
    set_property(GLOBAL PROPERTY ORVAN_LAYER_FOLDER_${name} "${_relative}")
endfunction()

# Writes `file`: one line per library, its folder, then the folders of every library it
# links, directly or through others. Anything else it includes is a layer above it.
function(orvan_write_layers file)
    get_property(_layers GLOBAL PROPERTY ORVAN_LAYERS)
    set(_text "")
    foreach(_layer ${_layers})
        get_property(_folder GLOBAL PROPERTY ORVAN_LAYER_FOLDER_${_layer})
        # The tests' own helpers may reach everything.
        if(_folder MATCHES "^tests/")
            continue()
        endif()
        set(_allowed "")
        set(_seen ${_layer})
        set(_queue ${_layer})
        while(_queue)
            list(POP_FRONT _queue _target)
            get_target_property(_type ${_target} TYPE)
            if(_type STREQUAL "INTERFACE_LIBRARY")
                get_target_property(_links ${_target} INTERFACE_LINK_LIBRARIES)
            else()
                get_target_property(_links ${_target} LINK_LIBRARIES)
            endif()
            foreach(_link ${_links})
                get_property(_linked GLOBAL PROPERTY ORVAN_LAYER_FOLDER_${_link})
                if(_linked AND NOT _link IN_LIST _seen)
                    list(APPEND _seen ${_link})
                    list(APPEND _queue ${_link})
                    list(APPEND _allowed ${_linked})
                endif()
            endforeach()
        endwhile()
        string(REPLACE ";" " " _allowed "${_allowed}")
        string(APPEND _text "${_folder} ${_allowed}\n")
    endforeach()
    file(WRITE ${file} "${_text}")
endfunction()
