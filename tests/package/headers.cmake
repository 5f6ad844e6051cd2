# Compiles every installed public header on its own, and the umbrella header,
# in a user's translation unit under strict warnings as errors:
# and a unit that uses what they define inline (header_use.cpp):
#   cmake -DPREFIX=<install prefix> -DCXX=<compiler> -DWORK=<dir> -P headers.cmake
set(flags -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion
          -Wdouble-promotion -Werror)
file(GLOB headers ${PREFIX}/include/satastro/*.h)
list(LENGTH headers count)
if(count LESS 20)
  message(FATAL_ERROR "only ${count} headers in ${PREFIX}/include/satastro")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failed)
foreach(header IN LISTS headers)
  get_filename_component(name ${header} NAME_WE)
  # Twice in one unit: the include guard is checked as well.
  file(WRITE ${WORK}/${name}.cpp
    "#include <satastro/${name}.h>\n#include <satastro/${name}.h>\nint main() { return 0; }\n")
  execute_process(COMMAND ${CXX} ${flags} -I${PREFIX}/include -c ${WORK}/${name}.cpp
                          -o ${WORK}/${name}.o
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(APPEND failed ${name}.h)
  endif()
endforeach()
execute_process(COMMAND ${CXX} ${flags} -I${PREFIX}/include -c ${CMAKE_CURRENT_LIST_DIR}/header_use.cpp
                        -o ${WORK}/header_use.o
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  list(APPEND failed header_use.cpp)
endif()
if(failed)
  message(FATAL_ERROR "${CXX}: these headers do not compile warning-free: ${failed}")
endif()
message("${CXX}: ${count} headers compile warning-free")
