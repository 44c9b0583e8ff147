# Helpers that keep the top-level list short. Each folder's sources are globbed, so adding a
# file needs no edit here.

set(KELONET_PROGRAM_LIBRARIES "")

# A static library from one source folder; skipped while the folder has no sources.
function(kelonet_static_library target folder)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/${folder}")
    target_link_libraries(${target} PUBLIC ${ARGN})
    set(KELONET_PROGRAM_LIBRARIES ${KELONET_PROGRAM_LIBRARIES} ${target} PARENT_SCOPE)
endfunction()

# A plug-in module without the lib prefix, in a sub-folder of the program folder. Its sources
# are an OBJECT library so self-registering code is never dropped by the linker.
function(kelonet_module target folder subfolder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    add_library(${target}_objects OBJECT ${sources})
    target_link_libraries(${target}_objects PUBLIC basalt ${ARGN})
    target_include_directories(${target}_objects PUBLIC "${CMAKE_SOURCE_DIR}/${folder}")
    target_compile_definitions(${target}_objects PRIVATE KELONET_REVISION="${KELONET_REVISION}")
    add_library(${target} MODULE $<TARGET_OBJECTS:${target}_objects>)
    target_link_libraries(${target} PRIVATE ${target}_objects)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY "${KELONET_BIN}/${subfolder}"
        BUILD_RPATH "$ORIGIN/..")
endfunction()
