# Writes the reference of the command-line program from its own --help texts,
# so that the manual page and the guide's command-line reference cannot drift
# from the program:
#   cmake -DPROGRAM=<satastro> -DOUTDIR=<dir> [-DHELP2MAN=<help2man>] -P cli_manual.cmake
# writes, in OUTDIR,
#   cli_reference.md  the guide's section of every subcommand's --help (Doxygen Markdown);
#   satastro.h2m      the sections help2man adds to the page of satastro --help;
#   satastro.1        the manual page (with HELP2MAN).
# The subcommands are the ones satastro --help lists.
function(run_help out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " args)
    message(FATAL_ERROR "${PROGRAM} ${args} --help failed (${rc})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# roff text of a --help block: backslashes escaped, no line taken as a request.
function(to_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

run_help(main)
string(FIND "${main}" "\nSubcommands:\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} --help lists no subcommands")
endif()
string(SUBSTRING "${main}" ${at} -1 listed)
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" names "${listed}")
set(subcommands)
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  list(APPEND subcommands ${name})
endforeach()
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)

set(exit_status "0 on success; 1 when the output cannot be written or a result does not exist (an orbit \
that enters the Earth, a number that is not finite); 2 for bad input, with one line on standard error naming \
the argument.")
set(environment "SATASTRO_LEAP_SECONDS: a leap-seconds.list file (the IERS/NTP format that tzdata installs as \
/usr/share/zoneinfo/leap-seconds.list), used when it expires later than the built-in table.")

# The guide's section, included by the command line's page under its
# heading (an included text has no headings or anchors of its own in
# Doxygen: the subcommands are bold labels).
set(md "The help texts of ${version}, as `satastro --help` and `satastro SUBCOMMAND --help` print them; ")
string(APPEND md "the manual page `satastro.1` is made from the same texts when the program is built.\n\n")
string(APPEND md "**satastro --help**\n\n```\n${main}```\n")
foreach(sub IN LISTS subcommands)
  run_help(help ${sub})
  set(help_${sub} "${help}")
  string(APPEND md "\n**satastro ${sub} --help**\n\n```\n${help}```\n")
endforeach()
string(APPEND md "\n**Exit status:** ${exit_status}\n\n**Environment:** ${environment}\n")
file(WRITE ${OUTDIR}/cli_reference.md "${md}")

# The sections help2man adds after the page of satastro --help.
set(h2m "[NAME]\nsatastro \\- satellite orbits and fundamental astrometry in 80-bit arithmetic\n\n[SUBCOMMANDS]\n")
foreach(sub IN LISTS subcommands)
  to_roff(text "${help_${sub}}")
  string(APPEND h2m ".SS \"satastro ${sub}\"\n.nf\n${text}.fi\n")
endforeach()
string(APPEND h2m "\n[EXIT STATUS]\n${exit_status}\n\n[ENVIRONMENT]\n")
string(APPEND h2m ".TP\n.B SATASTRO_LEAP_SECONDS\n")
string(REPLACE "SATASTRO_LEAP_SECONDS: " "" env_text "${environment}")
string(APPEND h2m "${env_text}\n\n[SEE ALSO]\nThe satastro guide (the HTML reference, built by the docs target), ")
string(APPEND h2m "its pages on the command line and on every subcommand's options.\n")
file(WRITE ${OUTDIR}/satastro.h2m "${h2m}")

if(HELP2MAN)
  execute_process(COMMAND ${HELP2MAN} --no-info --section=1 --source=satastro
      "--name=satellite orbits and fundamental astrometry in 80-bit arithmetic"
      --include=${OUTDIR}/satastro.h2m --output=${OUTDIR}/satastro.1 ${PROGRAM}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help2man failed (${rc}): ${err}")
  endif()
endif()
