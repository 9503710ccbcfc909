# Install rules: the four programs where GNUInstallDirs puts programs, and beside them on Linux their
# manual pages (section 1, from docs/man, compressed as Debian keeps them); the Windows archive
# carries the README instead, since Windows has no man.
include(GNUInstallDirs)

set(talverin_programs norite dacite gneiss restart)
install(TARGETS ${talverin_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
    return()
endif()

find_program(TALVERIN_GZIP gzip REQUIRED)
set(compressed_pages)
foreach(program IN LISTS talverin_programs)
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/man/${program}.1 ${page}
        COMMAND ${TALVERIN_GZIP} -9nf ${page}
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${program}.1
        COMMENT "Compressing the manual page of ${program}")
    list(APPEND compressed_pages ${page}.gz)
endforeach()
add_custom_target(manual-pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
