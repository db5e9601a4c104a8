# How the source folders become targets, and how the borders between them are kept.
#
# A private header is included by its path from the project's root ("kernel/errors/state.hpp"), but
# the root is on no include path. A target sees its own folder, and the folders of the targets it
# links, through a link in the build tree; an include that points the wrong way does not compile.

add_library(zav_public_headers INTERFACE)
target_include_directories(zav_public_headers INTERFACE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(zav_public_headers INTERFACE PkgConfig::APR)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION include)

# Puts the private headers of a folder (relative to the root) on the include path of a target.
function(zav_see_folder target scope folder)
    string(MAKE_C_IDENTIFIER ${folder} name)
    set(view ${PROJECT_BINARY_DIR}/layers/${name})
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${view}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    target_include_directories(${target} ${scope} ${view})
endfunction()

function(zav_see_own_folder target scope)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    zav_see_folder(${target} ${scope} ${folder})
endfunction()

# A shared library whose users see include/ only.
function(zav_add_shared target)
    add_library(${target} SHARED ${ARGN})
    target_link_libraries(${target} PUBLIC zav_public_headers)
    target_link_options(${target} PRIVATE
        -Wl,-Bsymbolic-functions -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map)
    if(NOT ZAV_SANITIZE)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    zav_see_own_folder(${target} PRIVATE)
endfunction()

# lib/lib<target>-1.so
function(zav_add_library target)
    zav_add_shared(${target} ${ARGN})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target}-1 INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} DESTINATION lib)
endfunction()

# A STATIC or OBJECT part of a library. Its users see its private headers too.
function(zav_add_layer target kind)
    add_library(${target} ${kind} ${ARGN})
    zav_see_own_folder(${target} PUBLIC)
endfunction()
