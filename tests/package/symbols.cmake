# Every name the library defines for the linker lies in namespace satastro:
# no global and no C-linkage symbol that could meet a user's own.
#   cmake -DNM=<nm> -DLIBRARY=<library file> -P symbols.cmake
execute_process(COMMAND ${NM} -C -g --defined-only ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(outside)
set(count 0)
foreach(line IN LISTS lines)
  # "address type name"; weak definitions (W, V, u) are template and inline
  # instances of the standard library, not names of ours.
  if(line MATCHES "^[0-9a-fA-F]* ([A-Za-z]) (.*)$")
    set(type ${CMAKE_MATCH_1})
    set(name "${CMAKE_MATCH_2}")
    if(type MATCHES "^[WVuvw]$")
      continue()
    endif()
    # AddressSanitizer's markers of our globals (__odr_asan.<mangled name>).
    if(name MATCHES "^__odr_asan\\._ZN8satastro")
      continue()
    endif()
    math(EXPR count "${count} + 1")
    if(NOT name MATCHES "^(vtable for |typeinfo for |typeinfo name for |guard variable for )?satastro::")
      list(APPEND outside "${type} ${name}")
    endif()
  endif()
endforeach()
if(outside)
  list(JOIN outside "\n  " outside)
  message(FATAL_ERROR "symbols outside namespace satastro:\n  ${outside}")
endif()
if(count LESS 50)
  message(FATAL_ERROR "only ${count} symbols found in ${LIBRARY}")
endif()
message("${count} symbols, all in namespace satastro")
