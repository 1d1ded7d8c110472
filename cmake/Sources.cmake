set(ZELMORTIX_SOURCES
    source/engine/ParameterIds.cpp
    source/engine/ParameterLayout.cpp
    source/engine/PluginProcessor.cpp
    source/engine/BlockProcessing.cpp
    source/engine/BypassDelay.cpp
    source/engine/CrossoverNetwork.cpp
    source/engine/BandChain.cpp
    source/engine/Algorithms.cpp
    source/engine/StateIO.cpp
    source/engine/StateBlobGuard.cpp
    source/engine/SpectrumAnalyzer.cpp
    source/engine/LevelMeterComponent.cpp

    source/presets/Preset.cpp
    source/presets/PresetFolders.cpp

    source/editor/MyLookAndFeel.cpp
    source/editor/StepWheelSlider.cpp
    source/editor/FilmstripView.cpp
    source/editor/CrossoverView.cpp
    source/editor/BandControlView.cpp
    source/editor/PluginEditor.cpp
    source/editor/PresetBar.cpp
)
