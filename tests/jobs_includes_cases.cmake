# The include check of the listing code on small made-up trees: one that
# keeps the layers passes, and each kind of break fails with its message.
#   cmake -DCHECK=<jobs_includes.cmake> -DWORK=<scratch dir> -P jobs_includes_cases.cmake
cmake_minimum_required(VERSION 3.21)

# A tree: main runs chapter 1 (sections 1.1 and 1.2) through shared modules
# unjobwrt -> unjoblst. EXTRA is a list of "file|include" pairs added to it; a
# file it names that the tree lacks is made.
function(make_tree dir)
  file(REMOVE_RECURSE "${dir}")
  set(body_main.cpp "unjob010.h;unjoblst.h")
  set(body_unjob010.cpp "unjob010.h;unjob011.h;unjob012.h")
  set(body_unjob011.cpp "unjob011.h;unjobwrt.h;unjoblst.h")
  set(body_unjob012.cpp "unjob012.h;unjobwrt.h")
  set(body_unjobwrt.cpp "unjobwrt.h;unjoblst.h")
  set(body_unjoblst.cpp "unjoblst.h")
  set(tree main.cpp unjob010.cpp unjob011.cpp unjob012.cpp unjobwrt.cpp unjoblst.cpp unjob010.h unjob011.h
           unjob012.h unjobwrt.h unjoblst.h)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 f)
    list(GET pair 1 inc)
    list(APPEND body_${f} ${inc})
    list(APPEND tree ${f})
  endforeach()
  list(REMOVE_DUPLICATES tree)
  foreach(f IN LISTS tree)
    set(text "")
    foreach(inc IN LISTS body_${f})
      string(APPEND text "#include \"${inc}\"\n")
    endforeach()
    file(WRITE "${dir}/${f}" "${text}")
  endforeach()
endfunction()

set(failures)
# name | extra includes ("file@include", comma-separated) | what the check
# must say (empty: it must pass)
set(cases
  "layers||"
  "sectioninclsection|unjob012.cpp@unjob011.h|section unjob012 includes unjob011.h, the header of a section"
  "sectioninclchapter|unjob011.h@unjob010.h|section unjob011 includes unjob010.h, the header of a chapter"
  "sharedinclsection|unjobwrt.cpp@unjob012.h|shared unjobwrt includes unjob012.h, the header of a section"
  "sharedcycle|unjoblst.h@unjobwrt.h|include cycle through unjoblst, unjobwrt"
  "sharedupward|unjoblst.h@unjobwrt.h|shared unjoblst includes unjobwrt.h, a shared module above it"
  "aheadupward|unjobpar.h@unjobwrt.h|shared unjobpar includes unjobwrt.h, a shared module above it"
  "aheadbelowlist|unjobpar.h@unjobpar.h,unjoblst.cpp@unjobpar.h|shared unjoblst includes unjobpar.h, a shared module above it"
  "aheadlayers|unjobpar.h@unjobpar.h,unjobwrt.cpp@unjobpar.h,unjobpar.cpp@unjobpar.h,unjobpar.cpp@unjoblst.h,unjob011.cpp@unjobpar.h|"
  "sectioninclothershared|unjobinp.h@unjoblst.h,unjob011.cpp@unjobinp.h|section unjob011 includes unjobinp.h, a shared module outside unjobwrt -> unjobpar -> unjoblst"
  "sharedoutsideorder|unjobprg.h@unjobwrt.h|shared unjobprg has no place among the shared modules (unjobwrt -> unjobpar -> unjoblst)"
  "unknownheader|unjob011.cpp@nosuch.h|unjob011.cpp includes \"nosuch.h\", which is no header")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 name)
  list(GET c 1 extra)
  list(GET c 2 expect)
  string(REPLACE "@" "|" extra "${extra}")
  string(REPLACE "," ";" extra "${extra}")
  make_tree("${WORK}/${name}" ${extra})
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DJOBS_DIR=${WORK}/${name}" -P "${CHECK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out} ${err}")
  if(expect STREQUAL "")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}: the check failed on a good tree: ${said}")
    endif()
  else()
    string(FIND "${said}" "${expect}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      list(APPEND failures "${name}: expected a failure saying '${expect}', got (status ${rc}) ${said}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "jobs_includes_cases:\n  ${text}")
endif()
message(STATUS "jobs_includes_cases: all cases as expected")
