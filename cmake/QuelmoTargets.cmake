# Shared compile settings for every target of the project.
function(quelmo_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(QUELMO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # Q_SIGNALS / Q_SLOTS / Q_EMIT only: keeps `emit`, `signals` and `slots` free as identifiers.
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# quelmo_layer(<target> DEPENDS <targets...>) declares one static library of the layered build.
# Sources are added by the folders themselves with target_sources().
function(quelmo_layer target)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    # A layer may have no sources of its own yet; CMake refuses a library without any.
    set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${target}_anchor.cpp)
    if(NOT EXISTS ${anchor})
        file(WRITE ${anchor} "// Keeps the ${target} library non-empty.\n")
    endif()
    add_library(${target} STATIC ${anchor})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    quelmo_target_defaults(${target})
endfunction()
