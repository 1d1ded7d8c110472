# JUCE stays the installed package; the few mends the plug-in needs in it are unified diffs in
# patches/juce/ (paths relative to the modules folder, one framework file per diff), applied in name
# order to a copy of the file they change. Only the plug-in's own code compiles the copies: the module
# translation unit that includes a patched file is swapped, for the plug-in's targets alone, for a copy
# beside the patched folder. Hosting code elsewhere in the build keeps compiling the installed files.
find_program(ZELMORTIX_PATCH patch REQUIRED)

set(juce_patch_dir "${CMAKE_CURRENT_SOURCE_DIR}/patches/juce")
set(juce_patched_root "${CMAKE_CURRENT_BINARY_DIR}/juce-patched")

# The files a patch may change: each with the module target whose translation unit includes it.
set(juce_patchable_files
    juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    juce_core/memory/juce_MemoryBlock.cpp
    juce_core/xml/juce_XmlDocument.cpp
    juce_gui_basics/windows/juce_ComponentPeer.cpp
    juce_gui_basics/native/juce_linux_Windowing.cpp)
set(juce_unit_of_juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    juce_audio_plugin_client_VST3 juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)
set(juce_unit_of_juce_core/memory/juce_MemoryBlock.cpp
    juce_core juce_core/juce_core.cpp)
set(juce_unit_of_juce_core/xml/juce_XmlDocument.cpp
    juce_core juce_core/juce_core.cpp)
set(juce_unit_of_juce_gui_basics/windows/juce_ComponentPeer.cpp
    juce_gui_basics juce_gui_basics/juce_gui_basics.cpp)
set(juce_unit_of_juce_gui_basics/native/juce_linux_Windowing.cpp
    juce_gui_basics juce_gui_basics/juce_gui_basics.cpp)

file(GLOB juce_patches CONFIGURE_DEPENDS "${juce_patch_dir}/*.patch")
list(SORT juce_patches)

set(juce_patched_files "")
foreach(juce_patch IN LISTS juce_patches)
    file(STRINGS "${juce_patch}" juce_patch_targets REGEX "^\\+\\+\\+ ")
    list(LENGTH juce_patch_targets juce_patch_target_count)
    string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" juce_patch_target "${juce_patch_targets}")
    if(NOT juce_patch_target_count EQUAL 1 OR NOT juce_patch_target IN_LIST juce_patchable_files)
        message(FATAL_ERROR "JUCE patch ${juce_patch} must change exactly one of: ${juce_patchable_files}")
    endif()
    list(APPEND juce_patched_files "${juce_patch_target}")
endforeach()
list(REMOVE_DUPLICATES juce_patched_files)

# A copy of a file that is no longer patched must not linger in the build folder: the swapped unit
# beside it would go on finding it first.
set(juce_current_copies ${juce_patched_files})
foreach(juce_file IN LISTS juce_patched_files)
    list(GET juce_unit_of_${juce_file} 1 juce_unit)
    list(APPEND juce_current_copies "${juce_unit}")
endforeach()
file(GLOB_RECURSE juce_existing_copies LIST_DIRECTORIES false RELATIVE "${juce_patched_root}"
    "${juce_patched_root}/*")
foreach(juce_copy IN LISTS juce_existing_copies)
    if(NOT juce_copy IN_LIST juce_current_copies)
        file(REMOVE "${juce_patched_root}/${juce_copy}")
    endif()
endforeach()

# An edited patch, or an updated framework file, must be applied again: both reconfigure the build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${juce_patches})
foreach(juce_file IN LISTS juce_patched_files)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${JUCE_MODULES_DIR}/${juce_file}")
endforeach()

# Patches are written against LF line endings; the package ships the files with CRLF.
set(juce_staging "${CMAKE_CURRENT_BINARY_DIR}/juce-patch-staging")
file(REMOVE_RECURSE "${juce_staging}")
foreach(juce_file IN LISTS juce_patched_files)
    file(READ "${JUCE_MODULES_DIR}/${juce_file}" juce_file_text)
    string(REPLACE "\r\n" "\n" juce_file_text "${juce_file_text}")
    file(WRITE "${juce_staging}/${juce_file}" "${juce_file_text}")
endforeach()

foreach(juce_patch IN LISTS juce_patches)
    execute_process(
        COMMAND "${ZELMORTIX_PATCH}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1
            -d "${juce_staging}" -i "${juce_patch}"
        RESULT_VARIABLE juce_patch_result
        OUTPUT_VARIABLE juce_patch_output
        ERROR_VARIABLE juce_patch_output)
    if(NOT juce_patch_result EQUAL 0)
        message(FATAL_ERROR "JUCE patch ${juce_patch} does not apply to ${JUCE_MODULES_DIR}:\n"
            "${juce_patch_output}")
    endif()
endforeach()

# Only a target marked ZELMORTIX_PATCHED_JUCE (the plug-in's) compiles the copies.
set(juce_uses_copy "$<BOOL:$<TARGET_PROPERTY:ZELMORTIX_PATCHED_JUCE>>")
set(juce_swapped_units "")
foreach(juce_file IN LISTS juce_patched_files)
    # Copied only when the result changed, so a reconfigure does not rebuild the module.
    configure_file("${juce_staging}/${juce_file}" "${juce_patched_root}/${juce_file}" COPYONLY)

    # The module's translation unit, beside the patched folder so that its quoted include finds the
    # copy; the other quoted includes, the copy's own too, fall back to the installed folders.
    list(GET juce_unit_of_${juce_file} 0 juce_module_target)
    list(GET juce_unit_of_${juce_file} 1 juce_unit)
    get_filename_component(juce_file_folder "${JUCE_MODULES_DIR}/${juce_file}" DIRECTORY)
    target_compile_options(${juce_module_target} INTERFACE "$<${juce_uses_copy}:-iquote${juce_file_folder}>")

    # Files of one unit share its copy, swapped in once.
    if(juce_unit IN_LIST juce_swapped_units)
        continue()
    endif()
    list(APPEND juce_swapped_units "${juce_unit}")
    set(juce_installed_unit "${JUCE_MODULES_DIR}/${juce_unit}")
    set(juce_patched_unit "${juce_patched_root}/${juce_unit}")
    configure_file("${juce_installed_unit}" "${juce_patched_unit}" COPYONLY)
    get_target_property(juce_module_sources ${juce_module_target} INTERFACE_SOURCES)
    list(FIND juce_module_sources "${juce_installed_unit}" juce_unit_index)
    if(juce_unit_index EQUAL -1)
        message(FATAL_ERROR "${juce_module_target} no longer compiles ${juce_installed_unit}")
    endif()
    list(REMOVE_AT juce_module_sources ${juce_unit_index})
    list(APPEND juce_module_sources "$<IF:${juce_uses_copy},${juce_patched_unit},${juce_installed_unit}>")
    set_target_properties(${juce_module_target} PROPERTIES INTERFACE_SOURCES "${juce_module_sources}")
    get_filename_component(juce_unit_folder "${juce_installed_unit}" DIRECTORY)
    target_compile_options(${juce_module_target} INTERFACE "$<${juce_uses_copy}:-iquote${juce_unit_folder}>")
endforeach()
file(REMOVE_RECURSE "${juce_staging}")
