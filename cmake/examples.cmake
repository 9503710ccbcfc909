# run-examples: converts the bundled sample files with the freshly built programs and shows the
# results.
add_custom_target(run-examples
    COMMAND ${CMAKE_COMMAND}
        -DNORITE=$<TARGET_FILE:norite>
        -DDACITE=$<TARGET_FILE:dacite>
        -DGNEISS=$<TARGET_FILE:gneiss>
        -DRESTART=$<TARGET_FILE:restart>
        -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples
        -DWORK=${PROJECT_BINARY_DIR}/examples-run
        -P ${PROJECT_SOURCE_DIR}/examples/run_examples.cmake
    DEPENDS norite dacite gneiss restart
    USES_TERMINAL
    COMMENT "Running the programs on the bundled examples")
