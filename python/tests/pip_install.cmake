# The package as pip builds it from the sources, tested where pip put it.
#   cmake -DPYTHON=<python3> -DSOURCE=<repository> -DWORK=<dir> -DPYREF=<satastro-pyref>
#         -P pip_install.cmake
# The sources are copied first so that the build leaves the repository untouched.
set(src ${WORK}/src)
set(target ${WORK}/site)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${src})
file(COPY ${SOURCE}/src ${SOURCE}/python ${SOURCE}/docs ${SOURCE}/setup.py ${SOURCE}/pyproject.toml
  ${SOURCE}/CMakeLists.txt ${SOURCE}/LICENSE ${SOURCE}/README.md
  DESTINATION ${src} PATTERN "__pycache__" EXCLUDE)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${rc}): ${command}")
  endif()
endfunction()

run(${CMAKE_COMMAND} -E env PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1
    ${PYTHON} -m pip install --no-build-isolation --no-deps --no-index --target ${target} ${src})
# The package imported is the one pip installed.
run(${CMAKE_COMMAND} -E env PYTHONPATH=${target}
    ${PYTHON} -c "import satastro, sys; f = satastro.__file__; print('satastro', satastro.__version__, 'from', f); sys.exit(not f.startswith('${target}/satastro/'))")
run(${CMAKE_COMMAND} -E env PYTHONPATH=${target} SATASTRO_PYREF=${PYREF}
    SATASTRO_PYTHON_EXPECTED=${target}/satastro MPLBACKEND=Agg PYTHONDONTWRITEBYTECODE=1
    ${PYTHON} -m pytest -p no:cacheprovider -q -rs ${SOURCE}/python/tests)
