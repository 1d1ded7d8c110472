# Embedded resources. The factory presets are committed as plain files; the build packs them into
# FactoryPresets.zip with a small tool of ours and embeds the archive (BinaryData::FactoryPresets_zip).
# The editor's pictures are committed (scripts/make-artwork.sh redraws them); the Inter faces come from
# Debian's fonts-inter at configure time, under the names the editor embeds them by.

set(ZELMORTIX_INTER_DIR "/usr/share/fonts/opentype/inter" CACHE PATH "Folder with the Inter OpenType faces")
set(editor_fonts)
foreach(pair IN ITEMS "Inter-Regular.otf:Font.ttf" "Inter-Bold.otf:FontBold.ttf" "Inter-ExtraBold.otf:FontBoldExtra.ttf")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 face)
    list(GET pair 1 embedded_name)
    if(NOT EXISTS "${ZELMORTIX_INTER_DIR}/${face}")
        message(FATAL_ERROR "${ZELMORTIX_INTER_DIR}/${face} is missing: install fonts-inter (scripts/setup.sh)")
    endif()
    configure_file("${ZELMORTIX_INTER_DIR}/${face}" "${CMAKE_CURRENT_BINARY_DIR}/resources/${embedded_name}" COPYONLY)
    list(APPEND editor_fonts "${CMAKE_CURRENT_BINARY_DIR}/resources/${embedded_name}")
endforeach()

set(editor_images
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/images/Knob.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/images/Logo40x35.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/images/FloppyDisk.png")

set(ZELMORTIX_PRESET_SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/resources/presets")
set(ZELMORTIX_FACTORY_PRESETS
    "Factory/Default.preset"
    "Factory/Bass/808 Sustain.preset"
    "Factory/Bass/Bass Growl.preset"
    "Factory/Bass/Bass Warmth.preset"
    "Factory/Creative/Four-Band Exciter.preset"
    "Factory/Creative/Fuzz Wall.preset"
    "Factory/Creative/Lo-Fi Crunch.preset"
    "Factory/Creative/Six-Band Sculptor.preset"
    "Factory/Creative/Total Inflation.preset"
    "Factory/Drums/Kick Weight.preset"
    "Factory/Drums/Overhead Glue.preset"
    "Factory/Drums/Parallel Smash.preset"
    "Factory/Drums/Punchy Drum Bus.preset"
    "Factory/Drums/Snare Crack.preset"
    "Factory/Instruments/Guitar Crunch.preset"
    "Factory/Instruments/Synth Fire.preset"
    "Factory/Instruments/Tape Keys.preset"
    "Factory/Master/Air Lift.preset"
    "Factory/Master/Gentle Glue.preset"
    "Factory/Master/Loud & Dense.preset"
    "Factory/Master/Vintage Console.preset"
    "Factory/Master/Warm Master.preset"
    "Factory/Vocals/Radio Voice.preset"
    "Factory/Vocals/Vocal Grit.preset"
    "Factory/Vocals/Vocal Presence.preset")

add_executable(zelmortix-presetzip tools/presetzip/Main.cpp)
target_compile_definitions(zelmortix-presetzip PRIVATE JUCE_STANDALONE_APPLICATION=1 JUCE_USE_CURL=0)
target_link_libraries(zelmortix-presetzip PRIVATE juce::juce_core juce::juce_recommended_config_flags)

set(factory_preset_files)
foreach(preset IN LISTS ZELMORTIX_FACTORY_PRESETS)
    list(APPEND factory_preset_files "${ZELMORTIX_PRESET_SOURCE_DIR}/${preset}")
endforeach()

set(factory_presets_zip "${CMAKE_CURRENT_BINARY_DIR}/resources/FactoryPresets.zip")
add_custom_command(OUTPUT "${factory_presets_zip}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/resources"
    COMMAND zelmortix-presetzip "${factory_presets_zip}" "${ZELMORTIX_PRESET_SOURCE_DIR}" ${ZELMORTIX_FACTORY_PRESETS}
    DEPENDS zelmortix-presetzip ${factory_preset_files}
    COMMENT "Packing FactoryPresets.zip"
    VERBATIM)

# juce_add_binary_data insists that its inputs exist while configuring and does not depend on their
# content, so a stand-in exists just for that call and the archive is made a dependency by hand.
if(NOT EXISTS "${factory_presets_zip}")
    file(WRITE "${factory_presets_zip}" "")
    set(remove_zip_stand_in TRUE)
endif()

juce_add_binary_data(ZelmortixResources SOURCES "${factory_presets_zip}" ${editor_fonts} ${editor_images})

if(remove_zip_stand_in)
    file(REMOVE "${factory_presets_zip}")
endif()

add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_ZelmortixResources/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS "${factory_presets_zip}" ${editor_images})
set_target_properties(ZelmortixResources PROPERTIES POSITION_INDEPENDENT_CODE ON)
