# One sanitizer set for the whole build, so JUCE and our code agree on instrumentation.
if(ZELMORTIX_SANITIZE)
    add_compile_options(-fsanitize=${ZELMORTIX_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${ZELMORTIX_SANITIZE})
    if(ZELMORTIX_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()
