add_custom_target(run-examples)
