# Shared compile settings and the helper that turns source folders into one layer library.

option(ZANTHOR_UNITY_LAYERS "Compile a layer's files in batches, one unit each: the shared templates compile once"
    ON)
set(ZANTHOR_UNITY_BATCH 16 CACHE STRING "Files per unit of a layer")
option(ZANTHOR_SHARED_LIBS "Build the layer libraries as shared libraries: small test executables, short links" ON)

add_library(zanthor_options INTERFACE)
target_compile_options(zanthor_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(ZANTHOR_WERROR)
    target_compile_options(zanthor_options INTERFACE -Werror)
endif()
# hiredis asks for large-file offsets; every layer uses them, so the layers agree on the types and share PCHs.
target_compile_definitions(zanthor_options INTERFACE ZANTHOR_VERSION="${PROJECT_VERSION}" _FILE_OFFSET_BITS=64)
target_include_directories(zanthor_options INTERFACE ${CMAKE_SOURCE_DIR}/src)

# The UI's precompiled header, built with the fewest definitions so that the UI, the app and the tests
# (which add their own modules) can all reuse it.
add_library(zanthor_ui_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch_anchor.cpp)
set_target_properties(zanthor_ui_pch PROPERTIES AUTOMOC OFF)
target_link_libraries(zanthor_ui_pch PRIVATE zanthor_options Qt6::Widgets Qt6::Network QCoro6::Core
    nlohmann_json::nlohmann_json)
target_precompile_headers(zanthor_ui_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_ui.h)

# zanthor_layer_library(NAME FOLDER folder [PCH header | PCH_FROM target])
# Every .cpp/.h below src/<folder> belongs to the library; new files need no CMake edit. A shared library
# must resolve every symbol through what it links, so a call into a higher layer fails the link.
function(zanthor_layer_library name)
    cmake_parse_arguments(ARG "" "FOLDER;PCH;PCH_FROM" "" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/src/${ARG_FOLDER}/*.cpp ${CMAKE_SOURCE_DIR}/src/${ARG_FOLDER}/*.h)
    if(ZANTHOR_SHARED_LIBS)
        add_library(${name} SHARED ${sources})
        target_link_options(${name} PRIVATE LINKER:--no-undefined)
    else()
        add_library(${name} STATIC ${sources})
    endif()
    if(ZANTHOR_UNITY_LAYERS)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZANTHOR_UNITY_BATCH})
        # A coroutine frame of an included file may hold a type from its unnamed namespace; only a warning.
        target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    # Symbols keep default visibility; without the <name>_EXPORTS define the layers can share one PCH.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
    target_link_libraries(${name} PUBLIC zanthor_options)
    if(ARG_PCH)
        target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/${ARG_PCH})
    elseif(ARG_PCH_FROM)
        target_precompile_headers(${name} REUSE_FROM ${ARG_PCH_FROM})
    endif()
endfunction()
