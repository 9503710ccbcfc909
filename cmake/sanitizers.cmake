# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build; the first finding stops the
# program.
if(TALVERIN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
