# Helpers for the targets of the program.

# A plug-in module without the lib prefix, in a sub-folder of the program folder. Its sources
# are an OBJECT library so self-registering code is never dropped by the linker. A module's
# folder is its own: every source below it belongs to it.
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

# Fails the configuration when a source or header of `target` (in its own folder) includes a
# Qt Widgets header or a header of a layer above the document core (workspace, common, the
# document's dialogs, the application shell). The framework's window layer is allowed.
function(kelonet_check_core_includes target)
    get_target_property(folder ${target} SOURCE_DIR)
    file(GLOB files CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
    set(widget_headers "")
    foreach(dir ${Qt6Widgets_INCLUDE_DIRS})
        if(dir MATCHES "QtWidgets/?$")
            file(GLOB names RELATIVE "${dir}" "${dir}/Q*")
            list(APPEND widget_headers ${names})
        endif()
    endforeach()
    if(NOT widget_headers)
        message(FATAL_ERROR "The Qt Widgets headers were not found for the include check")
    endif()
    set(upper_headers "")
    foreach(upper workspace common dialogs app)
        file(GLOB names RELATIVE "${CMAKE_SOURCE_DIR}/${upper}" "${CMAKE_SOURCE_DIR}/${upper}/*.h")
        list(APPEND upper_headers ${names})
    endforeach()
    set(offences "")
    foreach(file ${files})
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line ${includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" name "${line}")
            get_filename_component(base "${name}" NAME)
            if(name MATCHES "^QtWidgets/" OR (name MATCHES "^Q[A-Za-z]*$" AND base IN_LIST widget_headers)
               OR (line MATCHES "\"" AND base IN_LIST upper_headers) OR name MATCHES "(^|/)(workspace|dialogs|app)/")
                list(APPEND offences "${file}: ${name}")
            endif()
        endforeach()
    endforeach()
    if(offences)
        list(JOIN offences "\n  " text)
        message(FATAL_ERROR "The document core includes the user interface:\n  ${text}")
    endif()
endfunction()
