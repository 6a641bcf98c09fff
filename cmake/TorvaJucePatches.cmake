# Framework faults that no code of ours can reach are mended in a patched copy
# of Debian's JUCE modules. Each cmake/juce-*.patch mends one fault; its header
# says what it mends, why, and which other patch it needs. Patch paths are
# relative to the modules folder. Every module a patch names is copied whole
# (its sources include each other by relative paths) under the build folder, at
# configure time, and copied again whenever a patch changes; the patches are
# then applied in the order of their numbers.
#
# The copies replace Debian's modules everywhere: the framework library
# (torva_juce) compiles their sources, the plug-in format wrappers theirs, and
# the copies' folder comes first on every include path, so that no translation
# unit sees an unpatched header of a patched module.
#
# Sets torva_patched_modules (the copies' folder) and torva_patch_set (a short
# digest of the patch set, part of the framework library's signature).

find_program(TORVA_PATCH_TOOL patch REQUIRED)

get_target_property(torva_juce_modules juce_core INTERFACE_JUCE_MODULE_PATH)
set(torva_patched_modules "${CMAKE_BINARY_DIR}/juce-patched")

file(GLOB TORVA_JUCE_PATCHES "${CMAKE_CURRENT_LIST_DIR}/juce-*.patch")
list(SORT TORVA_JUCE_PATCHES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TORVA_JUCE_PATCHES})

# The modules the patches name, from their "+++ b/<module>/..." lines.
set(torva_patched_module_names "")
foreach(patch_file IN LISTS TORVA_JUCE_PATCHES)
    file(STRINGS "${patch_file}" targets REGEX "^\\+\\+\\+ b/")
    foreach(target_line IN LISTS targets)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^/]*)/.*$" "\\1" module "${target_line}")
        list(APPEND torva_patched_module_names "${module}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES torva_patched_module_names)
list(SORT torva_patched_module_names)

file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" torva_patch_digest)
string(APPEND torva_patch_digest ";${torva_juce_modules};${torva_patched_module_names}")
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
    foreach(module IN LISTS torva_patched_module_names)
        file(COPY "${torva_juce_modules}/${module}" DESTINATION "${torva_patched_modules}")
    endforeach()

    foreach(patch_file IN LISTS TORVA_JUCE_PATCHES)
        # Debian's sources have CRLF line ends; the patches are plain text, so
        # each file a patch names is turned to LF first.
        file(STRINGS "${patch_file}" targets REGEX "^\\+\\+\\+ b/")
        foreach(target_line IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1" relative "${target_line}")
            file(READ "${torva_patched_modules}/${relative}" content)
            string(REPLACE "\r\n" "\n" content "${content}")
            file(WRITE "${torva_patched_modules}/${relative}" "${content}")
        endforeach()

        execute_process(
            COMMAND "${TORVA_PATCH_TOOL}" --batch --forward --silent --no-backup-if-mismatch -p1 -i "${patch_file}"
            WORKING_DIRECTORY "${torva_patched_modules}"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${torva_patched_modules}")
            message(FATAL_ERROR "${patch_file} does not apply to ${torva_juce_modules}:\n${output}")
        endif()
    endforeach()

    file(WRITE "${torva_patch_stamp}" "${torva_patch_digest}")
endif()

# Module targets whose sources come from a patched module: the module's own
# target and, for the plug-in client, its per-format wrapper targets.
set(torva_patched_targets "")
foreach(module IN LISTS torva_patched_module_names)
    list(APPEND torva_patched_targets ${module})
    if(module STREQUAL "juce_audio_plugin_client")
        list(APPEND torva_patched_targets
            juce_audio_plugin_client_Standalone juce_audio_plugin_client_VST3
            juce_audio_plugin_client_LV2 juce_audio_plugin_client_utils)
    endif()
endforeach()

foreach(module_target IN LISTS torva_patched_targets)
    if(NOT TARGET ${module_target})
        continue()
    endif()
    get_target_property(sources ${module_target} INTERFACE_SOURCES)
    if(sources)
        list(TRANSFORM sources REPLACE "^${torva_juce_modules}/" "${torva_patched_modules}/")
        set_property(TARGET ${module_target} PROPERTY INTERFACE_SOURCES "${sources}")
    endif()
    target_include_directories(${module_target} BEFORE INTERFACE "${torva_patched_modules}")
endforeach()

# JUCE's LV2 manifest helper is built from the client module too; its target
# exists once juce_add_plugin has made it. Called after juce_add_plugin.
function(torva_use_patched_lv2_helper)
    if(TARGET juce_lv2_helper)
        get_target_property(sources juce_lv2_helper SOURCES)
        list(TRANSFORM sources REPLACE "^${torva_juce_modules}/" "${torva_patched_modules}/")
        set_property(TARGET juce_lv2_helper PROPERTY SOURCES "${sources}")
    endif()
endfunction()
