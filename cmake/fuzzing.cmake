# libFuzzer builds (TALVERIN_FUZZ, clang only): every target is compiled with the fuzzer's coverage
# instrumentation and AddressSanitizer and UndefinedBehaviorSanitizer, so that the fuzz targets in
# fuzz/ see the paths taken through the whole package; they link libFuzzer itself.
if(TALVERIN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TALVERIN_FUZZ needs clang and its libFuzzer (the fuzz preset)")
    endif()
    if(TALVERIN_SANITIZE)
        message(FATAL_ERROR "TALVERIN_FUZZ brings its own sanitizers; leave TALVERIN_SANITIZE off")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
