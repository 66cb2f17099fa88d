# Build speed: ccache and mold when present, debug information kept out of the link.

find_program(ZANTHOR_CCACHE ccache)
if(ZANTHOR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    # Precompiled headers need the sloppiness; the base folder, with the build folder left out of the hash,
    # lets checkouts share the cache. Depend mode reads the compiler's dependency file instead of running the
    # preprocessor, so a miss costs next to nothing over the compile itself.
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 ${ZANTHOR_CCACHE})
endif()

find_program(ZANTHOR_MOLD mold)
if(ZANTHOR_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# scripts/build turns it off unless asked: writing debug information is a fifth of each compile.
option(ZANTHOR_DEBUG_INFO "Write debug information in Debug and RelWithDebInfo builds" ON)
if(NOT ZANTHOR_DEBUG_INFO)
    add_compile_options(-g0)
endif()

# Development builds keep debug information in compressed .dwo files beside the objects: links stay small
# and fast, and the build folder a third of its size.
option(ZANTHOR_SPLIT_DEBUG "Split debug information out of objects and executables" ON)
if(ZANTHOR_DEBUG_INFO AND ZANTHOR_SPLIT_DEBUG AND CMAKE_BUILD_TYPE MATCHES "Debug|RelWithDebInfo")
    add_compile_options(-gsplit-dwarf -gz)
    # g++ still writes its name tables with split debug information; mold folds them into a far smaller
    # debugger index instead of copying them into every library and test.
    if(ZANTHOR_MOLD)
        add_link_options(-Wl,--gdb-index)
    endif()
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer over everything built (scripts/test --sanitize).
option(ZANTHOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZANTHOR_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
endif()
