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

# A fuzzing build instruments every library for libFuzzer's coverage; only the fuzz programs link libFuzzer itself.
if(GARRISON_FUZZ)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
    check_cxx_source_compiles([[
        #include <cstddef>
        #include <cstdint>
        extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
    ]] GARRISON_HAS_LIBFUZZER)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(GARRISON_HAS_LIBFUZZER)
        set(GARRISON_LIBFUZZER ON)
    else()
        message(WARNING "GARRISON_FUZZ is on but ${CMAKE_CXX_COMPILER} cannot link libFuzzer: only the replay "
                        "programs of fuzz/ are built")
    endif()
endif()
set(GARRISON_SANITIZERS "${GARRISON_SANITIZE}")
if(GARRISON_LIBFUZZER)
    list(PREPEND GARRISON_SANITIZERS fuzzer-no-link)
    list(REMOVE_ITEM GARRISON_SANITIZERS "")
    list(JOIN GARRISON_SANITIZERS "," GARRISON_SANITIZERS)
endif()

if(GARRISON_SANITIZERS)
    target_compile_options(garrison_options INTERFACE -fsanitize=${GARRISON_SANITIZERS} -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(garrison_options INTERFACE -fsanitize=${GARRISON_SANITIZERS})
endif()

# A library whose objects register reflected classes at start-up must be linked whole.
function(garrison_link_whole target)
    foreach(lib ${ARGN})
        target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
        # The areas also reach this library as a plain dependency; whole wins wherever it appears.
        set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    endforeach()
endfunction()

# Managed assemblies: the contract (written by garrison-tool contract, see tools/) and the C# libraries compiled
# against it.
find_program(GARRISON_MCS mcs REQUIRED)
set(GARRISON_MANAGED_DIR ${CMAKE_BINARY_DIR}/managed)
set(GARRISON_CONTRACT_DLL ${GARRISON_MANAGED_DIR}/Garrison.Contract.dll)

# garrison_managed_library(NAME SOURCES a.cs ... [REFERENCES other ...] [DESTINATION dir])
# Compiles C# sources with symbols (`mcs -debug`) against the contract into DESTINATION/NAME.dll (+ .dll.mdb);
# DESTINATION defaults to build/<preset>/managed/tests. A reference that names another managed library of the
# build is that library's DLL; any other is passed to mcs as it is ("System.Core"). The target is
# managed_NAME, and its GARRISON_DLL property the DLL's path.
function(garrison_managed_library name)
    cmake_parse_arguments(M "" "DESTINATION" "SOURCES;REFERENCES" ${ARGN})
    if(NOT M_DESTINATION)
        set(M_DESTINATION ${GARRISON_MANAGED_DIR}/tests)
    endif()
    set(dll ${M_DESTINATION}/${name}.dll)
    set(refs -r:${GARRISON_CONTRACT_DLL})
    set(deps ${GARRISON_CONTRACT_DLL} garrison_contract)
    foreach(ref ${M_REFERENCES})
        if(TARGET managed_${ref})
            get_property(refDll TARGET managed_${ref} PROPERTY GARRISON_DLL)
            list(APPEND refs -r:${refDll})
            list(APPEND deps managed_${ref} ${refDll})
        else()
            list(APPEND refs -r:${ref})
        endif()
    endforeach()
    set(sources)
    foreach(src ${M_SOURCES})
        get_filename_component(abs ${src} ABSOLUTE)
        list(APPEND sources ${abs})
    endforeach()
    add_custom_command(OUTPUT ${dll} ${dll}.mdb
        COMMAND ${CMAKE_COMMAND} -E make_directory ${M_DESTINATION}
        COMMAND ${GARRISON_MCS} -target:library -debug -nologo -out:${dll} ${refs} ${sources}
        DEPENDS ${sources} ${deps}
        COMMENT "Compiling the managed library ${name}"
        VERBATIM)
    add_custom_target(managed_${name} ALL DEPENDS ${dll})
    set_property(TARGET managed_${name} PROPERTY GARRISON_DLL ${dll})
endfunction()

# garrison_folder_library(NAME FOLDER [RECURSE] LIST PROPERTY [PUBLIC lib ...] [PRIVATE lib ...])
# A static library of every .cpp in FOLDER (and below it with RECURSE); nothing when the folder has no source
# yet. Programs link the project's libraries whole, and a library may not be linked both whole and plain in one
# program, so the garrison_ libraries it stands on are linked whole here too. Its name joins the global list
# PROPERTY (GARRISON_ENGINE_LIBS, GARRISON_COMMON_LIBS, ...).
function(garrison_folder_library name folder)
    cmake_parse_arguments(L "RECURSE" "LIST" "PUBLIC;PRIVATE" ${ARGN})
    if(L_RECURSE)
        file(GLOB_RECURSE SOURCES CONFIGURE_DEPENDS ${folder}/*.cpp)
    else()
        file(GLOB SOURCES CONFIGURE_DEPENDS ${folder}/*.cpp)
    endif()
    if(NOT SOURCES)
        return()
    endif()
    add_library(${name} STATIC ${SOURCES})
    set(PUBLIC_LIBS)
    foreach(lib ${L_PUBLIC})
        if(lib MATCHES "^garrison_")
            list(APPEND PUBLIC_LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
        else()
            list(APPEND PUBLIC_LIBS ${lib})
        endif()
    endforeach()
    target_link_libraries(${name} PUBLIC garrison_options ${PUBLIC_LIBS} PRIVATE ${L_PRIVATE})
    set_property(GLOBAL APPEND PROPERTY ${L_LIST} ${name})
endfunction()

# A library whose classes register reflection: it joins GARRISON_REFLECTED_LIBS, the libraries that the client,
# garrison-tool and the script host's tests link whole and so the contract describes.
function(garrison_reflected_library name folder)
    garrison_folder_library(${name} ${folder} LIST GARRISON_REFLECTED_LIBS ${ARGN})
endfunction()
