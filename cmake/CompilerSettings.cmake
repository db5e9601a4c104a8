# The language, warnings, visibility and output folders that every target shares.

set(ZAV_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize takes them")

set(CMAKE_C_STANDARD 11)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g1")

# A library exports what the headers in include/ declare and nothing else.
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

add_compile_options(-Wall -Wextra -Wshadow -Werror -Wno-missing-field-initializers
                    -fno-semantic-interposition -ffp-contract=off
                    "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti>")
add_link_options(-Wl,--as-needed)

# The evaluator's fast paths are small helpers inlined into large files. GCC stops inlining in a file once
# it has grown by a default share, so which helpers stay inline would depend on unrelated code nearby.
add_compile_options("$<$<CXX_COMPILER_ID:GNU>:--param=inline-unit-growth=80>")

if(ZAV_SANITIZE)
    # The vptr check needs the type information that this build leaves out.
    add_compile_options(-fsanitize=${ZAV_SANITIZE} -fno-sanitize=vptr -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZAV_SANITIZE})
endif()
