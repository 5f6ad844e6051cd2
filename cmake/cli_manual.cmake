# Writes the reference of the command-line program from its --help texts:
#   cmake -DPROGRAM=<satastro> -DOUTPUT=<file.md> -P cli_manual.cmake
# (the target cli-manual of the build writes docs/satastro.1.md).
set(subcommands time sun moon frame elements tle propagate listing)
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
set(text "% SATASTRO(1) ${version}\n\n# NAME\n\nsatastro - satellite orbits and fundamental astrometry in 80-bit arithmetic\n\n")
string(APPEND text "# SYNOPSIS\n\n    satastro SUBCOMMAND [OPTIONS]\n\n# DESCRIPTION\n\n```\n")
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help)
string(APPEND text "${help}```\n\n# SUBCOMMANDS\n")
foreach(sub IN LISTS subcommands)
  execute_process(COMMAND ${PROGRAM} ${sub} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${sub} --help failed")
  endif()
  string(APPEND text "\n## satastro ${sub}\n\n```\n${help}```\n")
endforeach()
string(APPEND text "\n# EXIT STATUS\n\n0 on success; 1 when the output cannot be written or a result does not exist "
  "(an orbit that enters the Earth, a number that is not finite); 2 for bad input, with one line on standard "
  "error naming the argument.\n\n# ENVIRONMENT\n\nSATASTRO_LEAP_SECONDS: a leap-seconds.list file, used when it "
  "expires later than the built-in table.\n")
file(WRITE ${OUTPUT} "${text}")
