# Options shared by every target of the project.
find_package(PkgConfig REQUIRED)

add_library(garrison_options INTERFACE)
target_compile_options(garrison_options INTERFACE
    -Wall -Wextra -Werror -Wno-unused-parameter
    -ffp-contract=off)
target_compile_definitions(garrison_options INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
target_include_directories(garrison_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

find_program(GARRISON_MOLD mold)
if(GARRISON_MOLD)
    target_link_options(garrison_options INTERFACE -fuse-ld=mold)
endif()

if(GARRISON_SANITIZE)
    target_compile_options(garrison_options INTERFACE -fsanitize=${GARRISON_SANITIZE} -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(garrison_options INTERFACE -fsanitize=${GARRISON_SANITIZE})
endif()

# A library whose objects register reflected classes at start-up must be linked whole.
function(garrison_link_whole target)
    foreach(lib ${ARGN})
        target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
        # The areas also reach this library as a plain dependency; whole wins wherever it appears.
        set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    endforeach()
endfunction()
