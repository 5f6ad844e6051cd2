# The include layers of the listing code, checked from the #include lines of
# its files (CMake script mode):
#   cmake -DJOBS_DIR=<dir> -P jobs_includes.cmake
#
# A module is a .h/.cpp pair (main.cpp is the module "main"). The program
# runs main -> chapters -> sections -> unjobwrt -> unjoblst:
#   chapter  an unjobNNN module that main.cpp includes;
#   section  any other unjobNNN module;
#   shared   an unjobXXX module with a name of letters. There are exactly
#            three, in this order: unjobwrt (the inputs, blocks and section
#            bodies that more than one section uses), unjobpar (the runs
#            computed ahead on threads of their own: below unjobwrt, whose
#            prediction body prints its run from there, and above unjoblst,
#            whose line writer captures a run's text) and unjoblst (the
#            number text, the line writer and the matrix block).
# The rules:
#   - a shared module with another name has no place, whoever includes it;
#   - main includes chapters and the shared modules only;
#   - a chapter includes the sections of its own chapter (the same first two
#     digits) and the shared modules;
#   - a section includes its own header, unjobwrt.h and unjoblst.h: no other
#     section's header, no chapter's and no other shared header;
#   - a shared module includes only those after it in that order (unjobwrt
#     may include unjobpar and unjoblst, unjobpar may include unjoblst);
#   - every quoted include names a header of the directory;
#   - no cycle among the modules.
# Every break of a rule is listed; the script fails if there is any.
cmake_minimum_required(VERSION 3.21)

if(NOT DEFINED JOBS_DIR OR NOT IS_DIRECTORY "${JOBS_DIR}")
  message(FATAL_ERROR "jobs_includes: give -DJOBS_DIR=<the listing sources>")
endif()

set(SHARED_ORDER unjobwrt unjobpar unjoblst)
list(JOIN SHARED_ORDER " -> " SHARED_ORDER_TEXT)
get_filename_component(JOBS_DIR "${JOBS_DIR}" ABSOLUTE)
file(GLOB files RELATIVE "${JOBS_DIR}" "${JOBS_DIR}/*.h" "${JOBS_DIR}/*.cpp")
list(SORT files)

set(modules)
set(problems)
foreach(f IN LISTS files)
  string(REGEX REPLACE "\\.(h|cpp)$" "" m "${f}")
  list(APPEND modules ${m})
endforeach()
list(REMOVE_DUPLICATES modules)

# The modules each module includes (self includes dropped).
foreach(f IN LISTS files)
  string(REGEX REPLACE "\\.(h|cpp)$" "" m "${f}")
  file(STRINGS "${JOBS_DIR}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" inc "${line}")
    if(NOT inc MATCHES "^[A-Za-z0-9_]+\\.h$" OR NOT EXISTS "${JOBS_DIR}/${inc}")
      list(APPEND problems "${f} includes \"${inc}\", which is no header of the directory")
      continue()
    endif()
    string(REGEX REPLACE "\\.h$" "" target "${inc}")
    if(NOT target STREQUAL m)
      list(APPEND deps_${m} ${target})
    endif()
  endforeach()
endforeach()
foreach(m IN LISTS modules)
  if(DEFINED deps_${m})
    list(REMOVE_DUPLICATES deps_${m})
  endif()
endforeach()

# The kinds of module.
set(chapters ${deps_main})
list(FILTER chapters INCLUDE REGEX "^unjob[0-9][0-9][0-9]$")
foreach(m IN LISTS modules)
  if(m STREQUAL "main")
    set(kind_${m} main)
  elseif(m MATCHES "^unjob[0-9][0-9][0-9]$")
    if(m IN_LIST chapters)
      set(kind_${m} chapter)
    else()
      set(kind_${m} section)
    endif()
  elseif(m MATCHES "^unjob[a-z]+$")
    set(kind_${m} shared)
    if(NOT m IN_LIST SHARED_ORDER)
      list(APPEND problems "shared ${m} has no place among the shared modules (${SHARED_ORDER_TEXT})")
    endif()
  else()
    set(kind_${m} other)
    list(APPEND problems "${m}: a module name that is neither main, unjobNNN nor unjob<letters>")
  endif()
endforeach()

# The rules of each include.
foreach(m IN LISTS modules)
  foreach(t IN LISTS deps_${m})
    set(k ${kind_${m}})
    set(kt ${kind_${t}})
    if(kt STREQUAL "shared")
      if(NOT t IN_LIST SHARED_ORDER)
        list(APPEND problems "${k} ${m} includes ${t}.h, a shared module outside ${SHARED_ORDER_TEXT}")
      elseif(k STREQUAL "shared")
        list(FIND SHARED_ORDER ${m} im)
        list(FIND SHARED_ORDER ${t} it)
        if(im GREATER_EQUAL 0 AND NOT it GREATER im)
          list(APPEND problems "shared ${m} includes ${t}.h, a shared module above it")
        endif()
      endif()
      continue()  # the others may use both shared modules
    endif()
    if(k STREQUAL "main" AND kt STREQUAL "chapter")
      continue()
    endif()
    if(k STREQUAL "chapter" AND kt STREQUAL "section")
      string(SUBSTRING "${m}" 5 2 mc)
      string(SUBSTRING "${t}" 5 2 tc)
      if(mc STREQUAL tc)
        continue()
      endif()
      list(APPEND problems "chapter ${m} includes ${t}.h, a section of another chapter")
      continue()
    endif()
    list(APPEND problems "${k} ${m} includes ${t}.h, the header of a ${kt}")
  endforeach()
endforeach()

# Cycles: strip the modules that include nothing left, and those that
# nothing left includes, until none can go; what stays lies on a cycle (or
# on a path between two).
set(left ${modules})
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(m IN LISTS left)
    set(out FALSE)
    set(in FALSE)
    foreach(t IN LISTS deps_${m})
      if(t IN_LIST left)
        set(out TRUE)
        break()
      endif()
    endforeach()
    foreach(o IN LISTS left)
      if(m IN_LIST deps_${o})
        set(in TRUE)
        break()
      endif()
    endforeach()
    if(NOT out OR NOT in)
      list(REMOVE_ITEM left ${m})
      set(changed TRUE)
    endif()
  endforeach()
endwhile()
if(left)
  list(JOIN left ", " names)
  list(APPEND problems "include cycle through ${names}")
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "jobs_includes: the include layers of ${JOBS_DIR} are broken:\n  ${text}")
endif()
list(LENGTH modules n)
message(STATUS "jobs_includes: ${n} modules, layers and no cycle")
