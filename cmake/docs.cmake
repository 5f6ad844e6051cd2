# The HTML reference and guide of the library, built by Doxygen from the
# guide's pages (docs/mainpage.md.in, docs/guide/*.md, the options page that
# cmake/manual.cmake writes from satastro --help), the examples they
# include, and the /// blocks of the public headers:
#   cmake --build build --target docs
# writes build/docs/html/index.html. The target is not part of the default
# build. With SATASTRO_WERROR=ON a Doxygen warning (an undocumented public
# name, a broken reference) fails the target. Without Doxygen the target only
# says so and fails.
if(PROJECT_IS_TOP_LEVEL AND NOT TARGET docs)
  set(SATASTRO_DOCS_TARGET docs)
else()
  set(SATASTRO_DOCS_TARGET satastro_docs)
endif()

find_package(Doxygen QUIET)
if(DOXYGEN_FOUND)
  set(SATASTRO_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
  # Doxygen reads the public headers from a copy laid out as they are
  # installed, include/satastro/NAME.h, so that every class and file page
  # shows the include line of an installed user: #include <satastro/NAME.h>.
  set(SATASTRO_DOCS_HEADERS ${SATASTRO_DOCS_DIR}/include)
  # The guide's pages in the order a user meets them, which is their order
  # in the navigation tree and in Related Pages (Doxygen keeps the order of
  # INPUT); a page of docs/guide not named here comes after them.
  set(SATASTRO_GUIDE_PAGES install first_program time frames sgp4 catalogues propagation steps covariance stations
    events conjunctions estimation cli python python_reference library accuracy performance)
  set(SATASTRO_DOCS_INPUT ${SATASTRO_DOCS_DIR}/mainpage.md)
  foreach(page IN LISTS SATASTRO_GUIDE_PAGES)
    list(APPEND SATASTRO_DOCS_INPUT ${PROJECT_SOURCE_DIR}/docs/guide/${page}.md)
  endforeach()
  file(GLOB guide_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide/*.md)
  foreach(page IN LISTS guide_pages)
    if(NOT page IN_LIST SATASTRO_DOCS_INPUT)
      list(APPEND SATASTRO_DOCS_INPUT ${page})
    endif()
  endforeach()
  list(APPEND SATASTRO_DOCS_INPUT ${SATASTRO_DOCS_HEADERS}/satastro)
  list(JOIN SATASTRO_DOCS_INPUT " " SATASTRO_DOCS_INPUT)
  # The examples the pages include (\include, \snippet, \verbinclude): the
  # programs and scripts of examples/, which CTest builds and runs, their
  # expected outputs, the benchmark the performance page shows, and the sections written at build time from the
  # command line's --help (cmake/manual.cmake) and from the cases of its
  # tests (cmake/cli_examples.cmake).
  set(SATASTRO_DOCS_EXAMPLES ${PROJECT_SOURCE_DIR}/examples ${PROJECT_SOURCE_DIR}/tests/package/expected
    ${PROJECT_SOURCE_DIR}/bench ${PROJECT_BINARY_DIR}/docs/cli)
  list(JOIN SATASTRO_DOCS_EXAMPLES " " SATASTRO_DOCS_EXAMPLES)
  if(SATASTRO_WERROR)
    set(SATASTRO_DOCS_WARN_AS_ERROR FAIL_ON_WARNINGS)
  else()
    set(SATASTRO_DOCS_WARN_AS_ERROR NO)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/docs/mainpage.md.in ${SATASTRO_DOCS_DIR}/mainpage.md @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${SATASTRO_DOCS_DIR}/Doxyfile @ONLY)
  add_custom_target(${SATASTRO_DOCS_TARGET}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${SATASTRO_DOCS_HEADERS} ${SATASTRO_DOCS_DIR}/html
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SATASTRO_DOCS_HEADERS}/satastro
    COMMAND ${CMAKE_COMMAND} -E copy ${SATASTRO_PUBLIC_HEADERS} ${SATASTRO_DOCS_HEADERS}/satastro
    COMMAND ${CMAKE_COMMAND} -DCASES=${PROJECT_SOURCE_DIR}/tests/cli
            -DOUTPUT=${PROJECT_BINARY_DIR}/docs/cli/cli_examples.md -P ${PROJECT_SOURCE_DIR}/cmake/cli_examples.cmake
    COMMAND Doxygen::doxygen ${SATASTRO_DOCS_DIR}/Doxyfile
    WORKING_DIRECTORY ${SATASTRO_DOCS_DIR}
    COMMENT "Building the HTML reference: ${SATASTRO_DOCS_DIR}/html/index.html"
    VERBATIM)
  if(TARGET cli-manual)
    add_dependencies(${SATASTRO_DOCS_TARGET} cli-manual)
  endif()
  # The built guide as a reader finds it (docs/check_guide.cmake builds the
  # target itself, so it runs after it): the texts and examples of each
  # page, and the include line of every class page.
  if(SATASTRO_TESTS_WANTED)
    add_test(NAME docs.guide
      COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DHTML=${SATASTRO_DOCS_DIR}/html
              -P ${PROJECT_SOURCE_DIR}/docs/check_guide.cmake)
    set_tests_properties(docs.guide PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  endif()
else()
  add_custom_target(${SATASTRO_DOCS_TARGET}
    COMMAND ${CMAKE_COMMAND} -E echo "Doxygen was not found: install it and re-run cmake to build the docs."
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
