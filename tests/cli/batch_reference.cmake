# Runs `orvane-cli KIND --batch` over the seeded mixed input kept in
# REFERENCE/KIND.in (made by `orvane-batch-cases KIND 20000 26 --mixed` of a
# GCC build) and compares its standard output and exit status with the
# reference kept beside it, byte for byte. Standard error must stay empty.
#
#   cmake -DCLI=<orvane-cli> -DKIND=synth|fit -DREFERENCE=<folder> -DWORK=<folder> -P batch_reference.cmake
#
# When a message is meant to change, write the reference again from a build
# that has the change, and read the difference before committing it:
#   build/cli/orvane-cli fit --batch < tests/cli/batch/fit.in \
#     > tests/cli/batch/fit.out; echo $? > tests/cli/batch/fit.status
foreach(var CLI KIND REFERENCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "batch_reference: ${var} is not set")
  endif()
endforeach()

# The input is checked in beside the reference: the generator's output
# depends on the compiler (the order in which it evaluates the operands of a
# string concatenation draws the random numbers differently), so a build with
# another compiler would make another input.
set(input "${REFERENCE}/${KIND}.in")
set(output "${WORK}/batch_${KIND}.out")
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
