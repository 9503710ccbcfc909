# Runs the programs on the bundled sample files in a fresh folder and shows what they print and
# write. Called by the run-examples target with the programs' paths:
#   cmake -DNORITE=... -DDACITE=... -DGNEISS=... -DRESTART=... -DEXAMPLES=<this folder>
#         -DWORK=<scratch folder> -P run_examples.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB samples "${EXAMPLES}/*.grc" "${EXAMPLES}/*.spa" "${EXAMPLES}/*.rdb" "${EXAMPLES}/*.res")
file(COPY ${samples} DESTINATION "${WORK}")

# run_example(<shown file> <program> <arguments>...): runs the program in the scratch folder, then
# prints the file it wrote.
function(run_example shown program)
    get_filename_component(name "${program}" NAME_WE)
    string(JOIN " " typed ${name} ${ARGN})
    message("==> ${typed}")
    execute_process(COMMAND "${program}" ${ARGN} WORKING_DIRECTORY "${WORK}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name} ended with status ${status}")
    endif()
    file(READ "${WORK}/${shown}" content)
    message("--- ${shown}:\n${content}")
endfunction()

run_example(block1.pts "${NORITE}" block1)
run_example(shifted.pts "${NORITE}" -t 0 13255 0 block1 shifted)
run_example(sample-spa.pts "${DACITE}" sample sample-spa)
run_example(sample-rdb.pts "${GNEISS}" -t 0 13255 0 sample sample-rdb)
run_example(new.res "${RESTART}" solved new.tvm)
