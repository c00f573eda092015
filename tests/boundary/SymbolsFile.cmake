# The runtime package's symbols file (packaging/libqelvan0/symbols) is the
# ABI of the major version: every symbol the two libraries export, with the
# version that brought it in. dpkg-gensymbols compares the built libraries
# with it and fails on any symbol added or lost (-c4), so the file is kept
# up to date with the exports and a removal shows as what it is: a break
# that needs a new SONAME.
#   cmake -DPLUGIN=<file> -DDB=<file> -DSYMBOLS=<file> -DVERSION=<v> -DLIBDIR=<dir> -DWORK_DIR=<dir> -P SymbolsFile.cmake
cmake_minimum_required(VERSION 3.21)
find_program(GENSYMBOLS dpkg-gensymbols)
if(NOT GENSYMBOLS)
  message("SKIPPED: dpkg-gensymbols is not installed (dpkg-dev, scripts/setup --tests)")
  return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
set(package ${WORK_DIR}/debian/libqelvan0)
file(MAKE_DIRECTORY ${package}/usr/${LIBDIR})
file(WRITE ${WORK_DIR}/debian/control "Source: qelvan\n\nPackage: libqelvan0\nArchitecture: any\n")
foreach(lib IN ITEMS ${PLUGIN} ${DB})
  get_filename_component(name ${lib} NAME)
  file(COPY_FILE ${lib} ${package}/usr/${LIBDIR}/${name})
endforeach()

execute_process(COMMAND ${GENSYMBOLS} -plibqelvan0 -v${VERSION} -P${package} -I${SYMBOLS} -O${WORK_DIR}/symbols -c4
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the libraries' exports differ from ${SYMBOLS}:\n${out}")
endif()
message(STATUS "the libraries export what ${SYMBOLS} lists")
