# The SPA and RDB readers, one suite for both, and the dacite and gneiss programs run in a scratch
# folder.
add_unit_test(field_reader_tests
    SOURCES field_reader_test.cpp
    LIBRARIES converter_readers)

add_unit_test(dacite_cli_tests SOURCES dacite_cli_test.cpp PROGRAMS dacite)

add_unit_test(gneiss_cli_tests SOURCES gneiss_cli_test.cpp PROGRAMS gneiss)
