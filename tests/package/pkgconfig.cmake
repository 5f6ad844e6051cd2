# Builds and runs the consumer program with the flags of the installed
# satastro.pc, as a user does: c++ main.cpp $(pkg-config --cflags --libs satastro)
#   cmake -DPREFIX=<install prefix> -DLIBDIR=<lib dir name> -DPKG_CONFIG=<pkg-config>
#         -DCXX=<compiler> -DSOURCE=<consumer dir> -DWORK=<dir> [-DFLAGS=<extra>]
#         -P pkgconfig.cmake
set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs satastro
  RESULT_VARIABLE rc OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not find satastro in ${PREFIX}/${LIBDIR}/pkgconfig")
endif()
message("pkg-config --cflags --libs satastro: ${pc_flags}")
execute_process(COMMAND ${PKG_CONFIG} --modversion satastro OUTPUT_VARIABLE version
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT version MATCHES "^0\\.1\\.")
  message(FATAL_ERROR "satastro.pc gives the version '${version}'")
endif()
# The standard is the user's choice: satastro.pc must not impose one.
if(pc_flags MATCHES "(^| )-std=")
  message(FATAL_ERROR "satastro.pc imposes a language standard: ${pc_flags}")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(extra UNIX_COMMAND "${FLAGS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The consumer with C++20 and with the next standard (its name in both
# compilers' spelling), and below C++20 the headers' own error.
foreach(std c++20 c++2b)
  execute_process(
    COMMAND ${CXX} -std=${std} -Wall -Wextra -Wconversion -Wsign-conversion -Wdouble-promotion -Werror ${extra}
            ${SOURCE}/main.cpp ${SOURCE}/clash.cpp -o ${WORK}/app-${std} ${pc_flags}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "compiling the consumer with -std=${std} and the flags of satastro.pc failed")
  endif()
endforeach()
file(RENAME ${WORK}/app-c++20 ${WORK}/app)
execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only ${SOURCE}/main.cpp ${pc_flags}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "need C\\+\\+20 or later")
  message(FATAL_ERROR "the headers compile below C++20 without their error (exit ${rc}):\n${err}")
endif()
# A shared library is found at run time through the library path, as
# pkg-config gives no run path.
set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}:$ENV{LD_LIBRARY_PATH}")
execute_process(COMMAND ${WORK}/app RESULT_VARIABLE rc OUTPUT_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "all checks passed")
  message(FATAL_ERROR "the consumer program failed (exit ${rc})")
endif()
