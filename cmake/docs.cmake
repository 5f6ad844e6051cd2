# The HTML reference of the library, built from the /// blocks of the public
# headers and docs/mainpage.md.in (with the store table of README.md) by
# Doxygen:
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
  # The headers of the subsystems in the order of the layers, the umbrella
  # header and the generated version header.
  set(SATASTRO_DOCS_INPUT ${SATASTRO_DOCS_DIR}/mainpage.md ${PROJECT_SOURCE_DIR}/docs/guide)
  foreach(sub IN LISTS SATASTRO_SUBSYSTEMS)
    list(APPEND SATASTRO_DOCS_INPUT ${PROJECT_SOURCE_DIR}/src/${sub})
  endforeach()
  list(APPEND SATASTRO_DOCS_INPUT ${PROJECT_SOURCE_DIR}/src/satastro.h
    ${SATASTRO_GENERATED_INCLUDE}/core/satastro/config.h)
  list(JOIN SATASTRO_DOCS_INPUT " " SATASTRO_DOCS_INPUT)
  if(SATASTRO_WERROR)
    set(SATASTRO_DOCS_WARN_AS_ERROR FAIL_ON_WARNINGS)
  else()
    set(SATASTRO_DOCS_WARN_AS_ERROR NO)
  endif()
  # The table of the module-level stores has one home, the README; the
  # front page of the reference takes its rows from there.
  file(READ ${PROJECT_SOURCE_DIR}/README.md SATASTRO_README)
  string(FIND "${SATASTRO_README}" "### Module-level stores\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md: no section \"### Module-level stores\"")
  endif()
  string(SUBSTRING "${SATASTRO_README}" ${at} -1 SATASTRO_STORES_TABLE)
  string(FIND "${SATASTRO_STORES_TABLE}" "\n|" at)
  string(SUBSTRING "${SATASTRO_STORES_TABLE}" ${at} -1 SATASTRO_STORES_TABLE)
  string(FIND "${SATASTRO_STORES_TABLE}" "\n\n" at)
  string(SUBSTRING "${SATASTRO_STORES_TABLE}" 1 ${at} SATASTRO_STORES_TABLE)
  string(STRIP "${SATASTRO_STORES_TABLE}" SATASTRO_STORES_TABLE)
  # Doxygen's Markdown pairs the quotes of code spans such as `'A'` across
  # table cells; as HTML code elements they stay as written.
  string(REGEX REPLACE "`([^`]*'[^`]*)`" "<code>\\1</code>" SATASTRO_STORES_TABLE "${SATASTRO_STORES_TABLE}")
  configure_file(${PROJECT_SOURCE_DIR}/docs/mainpage.md.in ${SATASTRO_DOCS_DIR}/mainpage.md @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${SATASTRO_DOCS_DIR}/Doxyfile @ONLY)
  add_custom_target(${SATASTRO_DOCS_TARGET}
    COMMAND Doxygen::doxygen ${SATASTRO_DOCS_DIR}/Doxyfile
    WORKING_DIRECTORY ${SATASTRO_DOCS_DIR}
    COMMENT "Building the HTML reference: ${SATASTRO_DOCS_DIR}/html/index.html"
    VERBATIM)
else()
  add_custom_target(${SATASTRO_DOCS_TARGET}
    COMMAND ${CMAKE_COMMAND} -E echo "Doxygen was not found: install it and re-run cmake to build the docs."
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
