# GCC 12 reports -Wdangling-pointer false positives inside the framework's ListenerList for every JUCE
# module that uses it. Only the framework's own translation units (the installed ones and the patched
# copies) drop that one check; ours keep it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    file(GLOB juce_module_units
        "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp"
        "${CMAKE_CURRENT_BINARY_DIR}/juce-patched/juce_*/juce_*.cpp")
    set_source_files_properties(${juce_module_units} PROPERTIES COMPILE_OPTIONS -Wno-dangling-pointer)
endif()
