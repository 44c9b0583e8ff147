# A plug-in module without the lib prefix, in a sub-folder of the program folder. A module's
# folder is its own: every source below it belongs to it, and a new file needs no edit here.
# The entry file, named after the module (fnCallback and the objects made while the module is
# loaded), is the module's own; every other source goes into the static library <target>_core,
# which the module, its tests and its benchmarks link. An archive member is linked only when
# something refers to it, so objects that register themselves at load belong in the entry file:
# in the core nothing would refer to them and the module would load without them.
function(kelonet_module target folder subfolder)
    set(dir "${CMAKE_SOURCE_DIR}/${folder}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(REMOVE_ITEM sources "${dir}/${target}.cpp")
    add_library(${target}_core STATIC ${sources})
    target_link_libraries(${target}_core PUBLIC basalt ${ARGN})
    target_include_directories(${target}_core PUBLIC "${dir}")
    # A module must unload: GCC's unique symbols (static data of inline functions and templates,
    # which an unoptimised build keeps) would pin it in memory after dlclose.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target}_core PUBLIC -fno-gnu-unique)
    endif()
    add_library(${target} MODULE "${dir}/${target}.cpp")
    target_link_libraries(${target} PRIVATE ${target}_core)
    target_compile_definitions(${target} PRIVATE KELONET_REVISION="${KELONET_REVISION}")
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY "${KELONET_BIN}/${subfolder}"
        BUILD_RPATH "$ORIGIN/.."
        INSTALL_RPATH "$ORIGIN/..")
endfunction()

# Fails the configuration when a source or header of `target` (in its own folder) includes a
# Qt Widgets header or a header of a layer above the document core (workspace, common, dialogs,
# the application shell), directly or through the headers it includes from its own folder and
# the layers below it (platform, framework, automation with its event log, services).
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
    set(lower_dirs "${folder}")
    foreach(lower platform framework automation automation/eventlog services/base services/console services/ftp
            services/transfer services/discovery services/web services/doors)
        list(APPEND lower_dirs "${CMAKE_SOURCE_DIR}/${lower}")
    endforeach()
    set(offences "")
    foreach(file ${files})
        _kelonet_include_offences("${file}" found)
        file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${file}")
        foreach(offence ${found})
            list(APPEND offences "${shown}: ${offence}")
        endforeach()
    endforeach()
    if(offences)
        list(JOIN offences "\n  " text)
        message(FATAL_ERROR "The document core includes the user interface:\n  ${text}")
    endif()
endfunction()

# The includes of `file` that reach the user interface, each as the chain of headers that leads
# there ("Window.h -> QWidget"). Uses the caller's widget_headers, upper_headers and lower_dirs;
# a header's chains are worked out once per configuration.
function(_kelonet_include_offences file result)
    get_property(known GLOBAL PROPERTY "_kelonet_offences:${file}" SET)
    if(known)
        get_property(found GLOBAL PROPERTY "_kelonet_offences:${file}")
        set(${result} "${found}" PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY "_kelonet_offences:${file}" "")  # a header that includes itself again
    get_filename_component(here "${file}" DIRECTORY)
    set(found "")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" name "${line}")
        get_filename_component(base "${name}" NAME)
        if(name MATCHES "^QtWidgets/" OR (name MATCHES "^Q[A-Za-z]*$" AND base IN_LIST widget_headers)
           OR (line MATCHES "\"" AND base IN_LIST upper_headers) OR name MATCHES "(^|/)(workspace|dialogs|app)/")
            list(APPEND found "${name}")
            continue()
        endif()
        foreach(dir "${here}" ${lower_dirs})
            if(EXISTS "${dir}/${name}" AND NOT IS_DIRECTORY "${dir}/${name}")
                cmake_path(SET header NORMALIZE "${dir}/${name}")
                _kelonet_include_offences("${header}" deeper)
                if(deeper)
                    list(GET deeper 0 first)
                    list(APPEND found "${name} -> ${first}")
                endif()
                break()
            endif()
        endforeach()
    endforeach()
    set_property(GLOBAL PROPERTY "_kelonet_offences:${file}" "${found}")
    set(${result} "${found}" PARENT_SCOPE)
endfunction()
