# Configures, builds and runs a small CMake project against satastro:
#   cmake -DSOURCE=<project> -DWORK=<build dir> -DGENERATOR=<generator>
#         -DCXX=<compiler> [-DCONFIG_ARGS=<a|b|c>] [-DFLAGS=<extra flags>]
#         [-DPROGRAM=<name>] [-DPASS=<regex>] -P project.cmake
# CONFIG_ARGS are extra configure arguments, separated by '|'. The program
# PROGRAM (default app) must print a line matching PASS (default: its
# success line) and exit 0.
if(NOT PROGRAM)
  set(PROGRAM app)
endif()
if(NOT PASS)
  set(PASS "all checks passed")
endif()
string(REPLACE "|" ";" config_args "${CONFIG_ARGS}")
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
          "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}" ${config_args}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring ${SOURCE} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} -j 3 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building ${SOURCE} failed")
endif()
execute_process(COMMAND ${WORK}/${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "${PASS}")
  message(FATAL_ERROR "the consumer program failed (exit ${rc})")
endif()
