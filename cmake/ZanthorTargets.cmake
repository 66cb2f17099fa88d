# Shared compile settings and the helpers that turn a source folder into a library.

# Every app target sees the same dependencies and flags, so one precompiled header serves all.
add_library(zanthor_options INTERFACE)
target_compile_options(zanthor_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(ZANTHOR_WERROR)
    target_compile_options(zanthor_options INTERFACE -Werror)
endif()
target_compile_definitions(zanthor_options INTERFACE ZANTHOR_VERSION="${PROJECT_VERSION}")
target_include_directories(zanthor_options INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zanthor_options INTERFACE
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Sql Qt6::Svg
    QCoro6::Core QCoro6::Network nlohmann_json::nlohmann_json
    Qt6Keychain::Qt6Keychain ZXing::ZXing ZLIB::ZLIB PkgConfig::HIREDIS PkgConfig::QRENCODE)

add_library(zanthor_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_anchor.cpp)
target_link_libraries(zanthor_pch PUBLIC zanthor_options)
target_precompile_headers(zanthor_pch PUBLIC ${CMAKE_SOURCE_DIR}/cmake/pch.h)

# zanthor_folder_library(NAME FOLDERS... [EXCLUDE regex])
# Every .cpp/.h below the folders belongs to the library; new files need no CMake edit.
function(zanthor_folder_library name)
    cmake_parse_arguments(ARG "" "EXCLUDE" "FOLDERS" ${ARGN})
    set(sources)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
        list(APPEND sources ${found})
    endforeach()
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT sources)
        set(sources ${CMAKE_SOURCE_DIR}/cmake/pch_anchor.cpp)
    endif()
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC zanthor_options)
    target_precompile_headers(${name} REUSE_FROM zanthor_pch)
endfunction()
