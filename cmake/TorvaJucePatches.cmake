# The plug-in format wrappers are compiled from a patched copy of Debian's
# juce_audio_plugin_client module. Each cmake/juce-*.patch mends one fault of
# JUCE 7.0.5's wrappers that no code of ours can reach; its header says what it
# mends and why. Patch paths are relative to the modules folder: the client
# module is copied whole (its sources include each other by relative paths),
# a header of another module only when a patch names it; the copies' folder
# comes first on the wrappers' include path. The copy is made at configure
# time, under the build folder, and remade whenever a patch changes. The
# framework library itself (torva_juce) is compiled from Debian's modules.

find_program(TORVA_PATCH_TOOL patch REQUIRED)

get_target_property(torva_juce_modules juce_core INTERFACE_JUCE_MODULE_PATH)
set(torva_client_source "${torva_juce_modules}/juce_audio_plugin_client")
set(torva_patched_modules "${CMAKE_BINARY_DIR}/juce-patched")
set(torva_client_copy "${torva_patched_modules}/juce_audio_plugin_client")

file(GLOB TORVA_JUCE_PATCHES "${CMAKE_CURRENT_LIST_DIR}/juce-*.patch")
list(SORT TORVA_JUCE_PATCHES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TORVA_JUCE_PATCHES})

file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" torva_patch_digest)
string(APPEND torva_patch_digest ";${torva_client_source}")
foreach(patch_file IN LISTS TORVA_JUCE_PATCHES)
    file(SHA256 "${patch_file}" digest)
    get_filename_component(patch_name "${patch_file}" NAME)
    string(APPEND torva_patch_digest ";${patch_name}=${digest}")
endforeach()
string(SHA256 torva_patch_set "${torva_patch_digest}")
string(SUBSTRING "${torva_patch_set}" 0 16 torva_patch_set)

set(torva_patch_stamp "${torva_patched_modules}/applied.txt")
set(torva_previous_digest "")
if(EXISTS "${torva_patch_stamp}")
    file(READ "${torva_patch_stamp}" torva_previous_digest)
endif()

if(NOT torva_previous_digest STREQUAL torva_patch_digest)
    file(REMOVE_RECURSE "${torva_patched_modules}")
    file(COPY "${torva_client_source}" DESTINATION "${torva_patched_modules}")

    foreach(patch_file IN LISTS TORVA_JUCE_PATCHES)
        # Debian's sources have CRLF line ends; the patches are plain text, so
        # each file a patch names is copied if need be and turned to LF first.
        file(STRINGS "${patch_file}" targets REGEX "^\\+\\+\\+ b/")
        foreach(target_line IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1" relative "${target_line}")
            if(NOT EXISTS "${torva_patched_modules}/${relative}")
                file(READ "${torva_juce_modules}/${relative}" content)
            else()
                file(READ "${torva_patched_modules}/${relative}" content)
            endif()
            string(REPLACE "\r\n" "\n" content "${content}")
            file(WRITE "${torva_patched_modules}/${relative}" "${content}")
        endforeach()

        execute_process(
            COMMAND "${TORVA_PATCH_TOOL}" --batch --forward --silent -p1 -i "${patch_file}"
            WORKING_DIRECTORY "${torva_patched_modules}"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${torva_patched_modules}")
            message(FATAL_ERROR "${patch_file} does not apply to ${torva_client_source}:\n${output}")
        endif()
    endforeach()

    file(WRITE "${torva_patch_stamp}" "${torva_patch_digest}")
endif()

# Every wrapper target and the shared utilities compile from the copy; the
# copy's folder comes first on the include path, so the wrappers' own
# <juce_audio_plugin_client/...> includes find the patched headers too.
foreach(client_target IN ITEMS juce_audio_plugin_client_Standalone juce_audio_plugin_client_VST3
                               juce_audio_plugin_client_LV2 juce_audio_plugin_client_utils)
    if(NOT TARGET ${client_target})
        continue()
    endif()
    get_target_property(sources ${client_target} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${torva_client_source}/" "${torva_client_copy}/")
    set_property(TARGET ${client_target} PROPERTY INTERFACE_SOURCES "${sources}")
    target_include_directories(${client_target} BEFORE INTERFACE "${torva_patched_modules}")
    # The patch set is part of the compile command: a compiler cache keyed on
    # the sources it saw before would otherwise miss a header that a new patch
    # places ahead of Debian's on the include path.
    target_compile_definitions(${client_target} INTERFACE TORVA_JUCE_PATCH_SET="${torva_patch_set}")
endforeach()

# The LV2 manifest helper is built from the same module.
if(TARGET juce_lv2_helper)
    get_target_property(sources juce_lv2_helper SOURCES)
    list(TRANSFORM sources REPLACE "^${torva_client_source}/" "${torva_client_copy}/")
    set_property(TARGET juce_lv2_helper PROPERTY SOURCES "${sources}")
endif()
