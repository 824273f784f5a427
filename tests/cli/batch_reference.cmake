# Runs `orvane-cli KIND --batch` over the seeded mixed input and compares its
# standard output and exit status with the reference kept beside this file,
# byte for byte. Standard error must stay empty.
#
#   cmake -DCASES=<orvane-batch-cases> -DCLI=<orvane-cli> -DKIND=synth|fit
#         -DCOUNT=N -DSEED=S -DREFERENCE=<folder> -DWORK=<folder> -P batch_reference.cmake
#
# When a message is meant to change, write the reference again from a build
# that has the change, and read the difference before committing it:
#   build/cli/orvane-batch-cases fit 20000 26 --mixed | build/cli/orvane-cli fit --batch \
#     > tests/cli/batch/fit.out; echo $? > tests/cli/batch/fit.status
foreach(var CASES CLI KIND COUNT SEED REFERENCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "batch_reference: ${var} is not set")
  endif()
endforeach()

set(input "${WORK}/batch_${KIND}.in")
set(output "${WORK}/batch_${KIND}.out")
execute_process(COMMAND "${CASES}" ${KIND} ${COUNT} ${SEED} --mixed
  OUTPUT_FILE "${input}" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the input generator ended with ${made}")
endif()

execute_process(COMMAND "${CLI}" ${KIND} --batch
  INPUT_FILE "${input}" OUTPUT_FILE "${output}" ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ "${REFERENCE}/${KIND}.status" expected)
string(STRIP "${expected}" expected)
if(NOT status STREQUAL expected)
  message(FATAL_ERROR "exit status ${status}, expected ${expected}; standard error: ${errors}")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "unexpected standard error: ${errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${output}" "${REFERENCE}/${KIND}.out"
  RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${output} differs from ${REFERENCE}/${KIND}.out (input: ${input})")
endif()
