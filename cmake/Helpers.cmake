# Lets a target include JUCE headers configured exactly as a provider compiled them, without
# compiling JUCE again: the provider's include paths and definitions, nothing else.
function(zelmortix_use_headers_of consumer provider)
    target_include_directories(${consumer} PRIVATE $<TARGET_PROPERTY:${provider},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${consumer} PRIVATE
        $<TARGET_GENEX_EVAL:${provider},$<TARGET_PROPERTY:${provider},COMPILE_DEFINITIONS>>)
endfunction()
