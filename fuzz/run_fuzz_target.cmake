# Runs one libFuzzer program for a bounded time and fails on any finding (cmake -P, from the
# run-fuzz-<target> targets):
#   -DNAME=target -DFUZZER=program -DSEEDS=folder -DREGRESSIONS=folder -DWORK=folder
#   -DSECONDS=n [-DSYMBOLIZER=llvm-symbolizer]
# The environment variable TALVERIN_FUZZ_SECONDS, when set, takes the place of SECONDS. New inputs
# that widen the coverage collect in WORK/corpus (the seeds and regressions are only read); an
# input that breaks an invariant, crashes, leaks, hangs (10 s) or takes too much memory is written
# to WORK/findings, to be kept in the target's regression folder once the fault is fixed.
if(DEFINED ENV{TALVERIN_FUZZ_SECONDS})
    set(SECONDS $ENV{TALVERIN_FUZZ_SECONDS})
endif()
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/findings)
set(folders ${WORK}/corpus ${SEEDS})
if(IS_DIRECTORY ${REGRESSIONS})
    list(APPEND folders ${REGRESSIONS})
endif()
if(SYMBOLIZER)
    set(ENV{ASAN_SYMBOLIZER_PATH} ${SYMBOLIZER})
    set(ENV{UBSAN_SYMBOLIZER_PATH} ${SYMBOLIZER})
endif()
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1")

execute_process(
    COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
        -print_final_stats=1 -artifact_prefix=${WORK}/findings/ ${folders}
    RESULT_VARIABLE result
    ERROR_FILE ${WORK}/fuzz.log)

file(STRINGS ${WORK}/fuzz.log runs REGEX "^stat::number_of_executed_units:")
file(STRINGS ${WORK}/fuzz.log coverage REGEX "DONE +cov:")
string(REGEX REPLACE "[^0-9]" "" runs "${runs}")
string(REGEX REPLACE ".*DONE +(cov: [0-9]+ ft: [0-9]+ corp: [^ ]+).*" "\\1" coverage "${coverage}")
if(NOT result EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${WORK}/fuzz.log)
    message(FATAL_ERROR "${NAME}: a finding (status ${result}), its input in ${WORK}/findings. "
        "Fix the fault and keep the input in fuzz/regressions/${NAME}/.")
endif()
message(STATUS "${NAME}: ${runs} runs in ${SECONDS} s, no finding (${coverage})")
