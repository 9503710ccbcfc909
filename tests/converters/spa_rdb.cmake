# The SPA and RDB readers, and the dacite and gneiss programs run in a scratch folder.
add_unit_test(spa_reader_tests
    SOURCES spa_reader_test.cpp
    LIBRARIES converter_readers)

add_unit_test(rdb_reader_tests
    SOURCES rdb_reader_test.cpp
    LIBRARIES converter_readers)
