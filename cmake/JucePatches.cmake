# JUCE stays the installed package; the few mends the plug-in needs in it are unified diffs in
# patches/juce/ (paths relative to the modules folder), applied in name order to a copy of the one file
# they change, the VST3 client wrapper, which only the plug-in's VST3 target compiles. Hosting code
# elsewhere in the build keeps compiling the installed files.
find_program(ZELMORTIX_PATCH patch REQUIRED)

set(juce_patch_dir "${CMAKE_CURRENT_SOURCE_DIR}/patches/juce")
set(juce_patched_root "${CMAKE_CURRENT_BINARY_DIR}/juce-patched")
set(juce_wrapper juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp)

file(GLOB juce_patches CONFIGURE_DEPENDS "${juce_patch_dir}/*.patch")
list(SORT juce_patches)

# Patches are written against LF line endings; the package ships the file with CRLF.
file(READ "${JUCE_MODULES_DIR}/${juce_wrapper}" juce_wrapper_text)
string(REPLACE "\r\n" "\n" juce_wrapper_text "${juce_wrapper_text}")
set(juce_staging "${CMAKE_CURRENT_BINARY_DIR}/juce-patch-staging")
file(REMOVE_RECURSE "${juce_staging}")
file(WRITE "${juce_staging}/${juce_wrapper}" "${juce_wrapper_text}")

foreach(juce_patch IN LISTS juce_patches)
    execute_process(
        COMMAND "${ZELMORTIX_PATCH}" --batch --forward --fuzz=0 --no-backup-if-mismatch --reject-file=- -p1
            -d "${juce_staging}" -i "${juce_patch}"
        RESULT_VARIABLE juce_patch_result
        OUTPUT_VARIABLE juce_patch_output
        ERROR_VARIABLE juce_patch_output)
    if(NOT juce_patch_result EQUAL 0)
        message(FATAL_ERROR "JUCE patch ${juce_patch} does not apply to ${JUCE_MODULES_DIR}:\n"
            "${juce_patch_output}")
    endif()
endforeach()

# Copied only when the result changed, so a reconfigure does not rebuild the wrapper.
configure_file("${juce_staging}/${juce_wrapper}" "${juce_patched_root}/${juce_wrapper}" COPYONLY)
file(REMOVE_RECURSE "${juce_staging}")

# The wrapper's translation unit, beside the patched folder so that its quoted include finds the copy;
# the copy's own quoted includes ("../utility/...") fall back to the installed VST3 folder.
set(juce_installed_unit "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set(juce_vst3_unit "${juce_patched_root}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
configure_file("${juce_installed_unit}" "${juce_vst3_unit}" COPYONLY)
get_target_property(juce_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND juce_client_sources "${juce_installed_unit}" juce_unit_index)
if(juce_unit_index EQUAL -1)
    message(FATAL_ERROR "The VST3 client target no longer compiles ${juce_installed_unit}")
endif()
list(REMOVE_AT juce_client_sources ${juce_unit_index})
list(APPEND juce_client_sources "${juce_vst3_unit}")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${juce_client_sources}")
target_compile_options(juce_audio_plugin_client_VST3 INTERFACE
    "SHELL:-iquote ${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3")
