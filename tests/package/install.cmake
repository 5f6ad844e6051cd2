# Installs the build tree BUILD into a fresh PREFIX:
#   cmake -DBUILD=<build dir> -DPREFIX=<prefix> -DCONFIG=<config>
#         [-DCLI_PROGRAM=bin/satastro] -P install.cmake
# and checks the layout a user relies on.
file(REMOVE_RECURSE ${PREFIX})
set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} ${config_args}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file include/satastro/satastro.h include/satastro/config.h include/satastro/uncontyp.h
             include/satastro/uneverim.h bin/satastro-examples ${CLI_PROGRAM}
             ${LIBDIR}/cmake/satastro/satastroConfig.cmake
             ${LIBDIR}/cmake/satastro/satastroConfigVersion.cmake
             ${LIBDIR}/cmake/satastro/satastroTargets.cmake
             ${LIBDIR}/pkgconfig/satastro.pc
             share/doc/satastro/LICENSE share/doc/satastro/README.md share/doc/satastro/CHANGELOG.md)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()
file(GLOB libs ${PREFIX}/${LIBDIR}/libsatastro.*)
if(NOT libs)
  message(FATAL_ERROR "the install lacks the library in ${LIBDIR}")
endif()
# Only the library's headers: nothing of the listing program.
file(GLOB listing_headers ${PREFIX}/include/satastro/unjob*.h)
if(listing_headers)
  message(FATAL_ERROR "the install carries the listing's headers: ${listing_headers}")
endif()
# The installed program finds the library (a shared one through its run path).
find_program(LDD ldd)
if(LDD)
  foreach(program bin/satastro-examples ${CLI_PROGRAM})
    execute_process(COMMAND ${LDD} ${PREFIX}/${program} OUTPUT_VARIABLE deps
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR deps MATCHES "not found")
      message(FATAL_ERROR "the installed ${program} lacks a library:\n${deps}")
    endif()
  endforeach()
endif()
