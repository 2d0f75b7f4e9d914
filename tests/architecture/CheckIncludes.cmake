# Checks the include graph of the sources against the subsystems' allowed dependencies:
#   cmake -DSOURCE_DIR=<repo>/src -P CheckIncludes.cmake
# Each folder may include only the folders listed for it, which keeps the graph free of cycles
# and the main window (shell) out of every subsystem. The long operations live beside the
# decoders but count as a folder of their own.

set(allowed_core "")
set(allowed_i18n core)
set(allowed_ui core i18n)
set(allowed_link core)
set(allowed_protocol core i18n link)
set(allowed_operations core i18n link protocol)
set(allowed_commands core i18n link)
set(allowed_settings core i18n link protocol commands ui journal)
set(allowed_monitor core i18n ui settings)
set(allowed_log core i18n link protocol ui)
set(allowed_update core i18n link settings ui)
set(allowed_journal core)
set(allowed_shell core i18n ui link protocol operations commands settings monitor log update
    journal)

function(folder_of path result)
    string(REGEX MATCH "^[^/]+" top "${path}")
    if(path MATCHES "^protocol/operations/")
        set(top operations)
    endif()
    set(${result} ${top} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(violations "")
foreach(source IN LISTS sources)
    folder_of("${source}" from)
    if(NOT DEFINED allowed_${from})
        string(APPEND violations "\n  ${source}: folder '${from}' has no rule")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^#include \"[^\"]+\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
        if(NOT included MATCHES "/")
            continue() # generated files (moc) and headers beside the source
        endif()
        folder_of("${included}" to)
        if(to STREQUAL from)
            continue()
        endif()
        list(FIND allowed_${from} "${to}" found)
        if(found EQUAL -1)
            string(APPEND violations "\n  ${source} includes ${included} (${from} -> ${to})")
        endif()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Includes across subsystems that are not allowed:${violations}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources follow the subsystems' include rules")
