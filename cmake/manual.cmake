# The manual page satastro.1 and the guide's section of every subcommand's
# options, both written at build time from the program's own --help texts
# (cmake/cli_manual.cmake), into ${PROJECT_BINARY_DIR}/docs/cli. The manual
# page needs help2man (Debian: help2man) and is installed into
# share/man/man1; without it only the guide's page is written.
set(SATASTRO_CLI_DOCS_DIR ${PROJECT_BINARY_DIR}/docs/cli)
file(MAKE_DIRECTORY ${SATASTRO_CLI_DOCS_DIR})
if(TARGET satastro-cli)
  find_program(SATASTRO_HELP2MAN help2man)
  set(outputs ${SATASTRO_CLI_DOCS_DIR}/cli_reference.md ${SATASTRO_CLI_DOCS_DIR}/satastro.h2m)
  set(help2man_arg)
  if(SATASTRO_HELP2MAN)
    list(APPEND outputs ${SATASTRO_CLI_DOCS_DIR}/satastro.1)
    set(help2man_arg -DHELP2MAN=${SATASTRO_HELP2MAN})
  else()
    message(STATUS "satastro: the manual page is skipped, help2man not found")
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:satastro-cli> -DOUTDIR=${SATASTRO_CLI_DOCS_DIR}
            ${help2man_arg} -P ${PROJECT_SOURCE_DIR}/cmake/cli_manual.cmake
    DEPENDS satastro-cli ${PROJECT_SOURCE_DIR}/cmake/cli_manual.cmake
    COMMENT "Writing the manual page and the options page from satastro --help"
    VERBATIM)
  add_custom_target(cli-manual ALL DEPENDS ${outputs})
  if(SATASTRO_HELP2MAN AND SATASTRO_INSTALL)
    install(FILES ${SATASTRO_CLI_DOCS_DIR}/satastro.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
else()
  # The guide includes this section; without the program it says so.
  file(WRITE ${SATASTRO_CLI_DOCS_DIR}/cli_reference.md
    "This build has no command-line program (CLI11 was not found when CMake ran), so its help texts "
    "are not here; `satastro --help` and `satastro SUBCOMMAND --help` print them.\n")
endif()
