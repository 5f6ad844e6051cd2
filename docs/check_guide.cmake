# Builds the guide (the docs target) and checks what a reader finds in it:
#   cmake -DBUILD=<build dir> -DHTML=<html dir> -P check_guide.cmake
# Each page must hold its texts and its example as rendered (the HTML with
# its tags taken out and its blanks folded), and every class page must show
# the include line of an installed user, #include <satastro/NAME.h>.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target docs RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the docs target failed:\n${out}")
endif()

# The text of a page as a reader sees it.
function(page_text out file)
  if(NOT EXISTS ${HTML}/${file})
    message(FATAL_ERROR "the guide has no page ${file}")
  endif()
  file(READ ${HTML}/${file} text)
  string(REGEX REPLACE "<[^>]*>" "" text "${text}")
  string(REPLACE "&quot;" "\"" text "${text}")
  string(REPLACE "&lt;" "<" text "${text}")
  string(REPLACE "&gt;" ">" text "${text}")
  string(REPLACE "&#160;" " " text "${text}")
  string(REPLACE "&nbsp;" " " text "${text}")
  string(REPLACE "&#39;" "'" text "${text}")
  string(REPLACE "&amp;" "&" text "${text}")
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
# check(<page> <text>...): each text is on the page.
function(check file)
  page_text(text ${file})
  foreach(want IN LISTS ARGN)
    string(REGEX REPLACE "[ \t\r\n]+" " " want "${want}")
    string(FIND "${text}" "${want}" at)
    if(at EQUAL -1)
      set(failures "${failures}\n  ${file}: no \"${want}\"" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

check(index.html "The satastro guide" "Installing" "A first program" "Time and its scales" "Reference frames"
  "Two-line sets through SGP4/SDP4" "Catalogues and OMM" "Propagation" "Choosing the step, and the forces"
  "Stations and Earth orientation" "Events and passes" "Conjunctions and the probability of collision"
  "The command line" "Python" "The routine-level library"
  "Accuracy against independent truth" "Performance")
check(guide_install.html "find_package(satastro 0.1 REQUIRED)" "target_link_libraries(first_program PRIVATE satastro::satastro)"
  "pkg-config --cflags --libs satastro" "python3 -m venv --system-site-packages" "pip install --no-build-isolation"
  "pip install --no-build-isolation --no-deps --target" "SATASTRO_BUILD_JOBS" "externally-managed-environment"
  "MANPATH" "man satastro" "share/man/man1/satastro.1")
check(guide_first.html "Propagator propagator(ForceModel::all().with_drag(2.0L, 500.0L), 120.0L);"
  "after a day: 2026-03-21T12:00:00Z")
check(guide_time.html "const Time t = Time::parse(\"2003-11-15T15:35:00Z\");" "TT - UTC, s: 64.184"
  "leap second" "in leap second: yes" "leap-seconds.list" "past_expiry" "TDB")
check(guide_frames.html "TEME" "frame_matrix(Frame::Fixed, f, t, dut1)" "terrestrial" "ITRF"
  "print_body(\"Moon\", moon_ecliptic(t), moon_position(t));")
check(guide_propagation.html "const std::vector<State> batch = propagate_many(model, starts, finish);"
  "threads and batch agree bit for bit: 8 of 8" "client.map(sa.propagate_many" "Dask")
check(guide_cli.html "Usage: satastro [OPTIONS] SUBCOMMAND" "Usage: satastro time [OPTIONS] MOMENT"
  "Usage: satastro propagate" "--help" "$ satastro tle --from-state" "$ echo $?" "leap")
check(guide_python.html "import satastro as sa" "TypeError: State: position" "numpy.longdouble"
  "propagate_many:" "coastlines" "def ground_track(out):")
check(guide_library.html "HARMCSVALUE();" "CHARSELF" "RHSMOMENTCACHE" "FROMDATETOMJD" "TVECT3")
check(guide_performance.html "BM_MANY_BATCHED" "orbits/s" "propagate_many")
check(guide_catalogues.html "read_catalogue(text)" "CatalogueError" "--strict" "--theory two-centres" "OMM JSON")
check(guide_steps.html "Tolerance{1e-5}" "9,316" "48,749" "const char* name;")
check(guide_stations.html "Frame::ITRF" "EopTable::from_file(eop_file)" "look_angles(vienna, s, orientation)"
  "satastro look")
check(guide_events.html "passes(sgp4, paris, start" "2024-03-01T06:28:22 271.5 06:31:02 22.0"
  "find_events(propagator, start" "16 eclipses in a day" "satastro passes")
check(guide_performance.html "BM_SGP4_NEAR_EARTH" "SatrecArray" "BM_EVENTS_LEO_7D" "BM_PASSES_1000" "EopTable::at"
  "satastro_step_control")
check(guide_cli.html "Usage: satastro look" "Usage: satastro events" "Usage: satastro passes")
check(guide_conjunctions.html "collision_probability(" "satastro pc --cdm" "covariance_repaired" "long_encounter"
  "6.474713e-168" "sa.pc(")
check(guide_accuracy.html "eraMoon98" "tcppver.out" "a brute-force scan of the same trajectory")
check(guide_sgp4.html "Which theory each path uses" "TwoLineElements::state_at" "TEME" "tcppver.out" "Error codes" "const Sgp4 sat(vanguard);"
  "sgp4_catalogue_minutes({sat, minotaur}, {0.0L, 30.0L, 60.0L}, 2);")

# Every class and struct page: the include line an installed user writes.
file(GLOB class_pages RELATIVE ${HTML} ${HTML}/classsatastro_1_1*.html ${HTML}/structsatastro_1_1*.html)
list(FILTER class_pages EXCLUDE REGEX "-members\\.html$")
if(NOT class_pages)
  set(failures "${failures}\n  no class pages")
endif()
foreach(page IN LISTS class_pages)
  page_text(text ${page})
  string(REGEX MATCHALL "#include <[^>]*>" includes "${text}")
  if(NOT includes)
    set(failures "${failures}\n  ${page}: no include line")
  endif()
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "^#include <satastro/[a-z0-9_]+\\.h>$")
      set(failures "${failures}\n  ${page}: ${line}")
    endif()
  endforeach()
endforeach()
list(LENGTH class_pages count)
if(failures)
  message(FATAL_ERROR "the guide lacks:${failures}")
endif()
message(STATUS "the guide's pages hold their texts and examples; ${count} class pages show #include <satastro/...>")
