# The version resource of each Windows program (textstream/program_version.rc.in): its version, the
# product's name, what the program converts, the company and the copyright, as Explorer shows them
# under Properties > Details and IT inventories read them. The tests read each back from the built
# program through the system's version API (tests/programs/version_resource_test.cpp), and the
# installer's test from each installed one (cmake/check_version_resource.cmake).
if(NOT WIN32)
    return()
endif()

set(TALVERIN_PRODUCT_NAME "TALVERIN input tools")
set(TALVERIN_COMPANY "TALVERIN tools developers")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE TALVERIN_COPYRIGHT_LINE LIMIT_COUNT 1)
string(APPEND TALVERIN_COPYRIGHT_LINE ". MIT licence.")
set(TALVERIN_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")

set(description_norite "norite: converts MP250 event files (.grc) into TALVERIN points files (.pts)")
set(description_dacite "dacite: converts Queens University SPA files (.spa) into TALVERIN points files (.pts)")
set(description_gneiss "gneiss: converts Queens University RDB files (.rdb) into TALVERIN points files (.pts)")
set(description_restart "restart: converts a solved results file (.res) into a restart results file (.res)")

foreach(TALVERIN_PROGRAM norite dacite gneiss restart)
    set(TALVERIN_DESCRIPTION "${description_${TALVERIN_PROGRAM}}")
    set(resource ${PROJECT_BINARY_DIR}/generated/${TALVERIN_PROGRAM}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/textstream/program_version.rc.in ${resource} @ONLY)
    target_sources(${TALVERIN_PROGRAM} PRIVATE ${resource})
endforeach()
