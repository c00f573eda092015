# Run by CPack after it installed each component into its staging folder and
# before it builds the packages (CPACK_PRE_BUILD_SCRIPTS): what a Debian
# package has beyond the installed files.
#   - no search paths of their own: the libraries are in the system's folder
#     (a prefix installed with cmake --install keeps $ORIGIN paths), and no
#     compiler notes;
#   - /usr/share/doc/<package>/copyright and changelog.gz, and any lintian
#     overrides kept under packaging/lintian/<package>.
cmake_minimum_required(VERSION 3.21)

set(packaging ${CPACK_QELVAN_PACKAGING_DIR})
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${component})
  if(NOT IS_DIRECTORY ${root})
    message(FATAL_ERROR "no staging folder for ${component}: ${root}")
  endif()

  file(GLOB_RECURSE files LIST_DIRECTORIES false ${root}/*)
  foreach(f IN LISTS files)
    if(NOT IS_SYMLINK ${f})
      file(READ ${f} magic LIMIT 4 HEX)
      if(magic STREQUAL "7f454c46")
        file(RPATH_REMOVE FILE ${f})
        # As dh_strip does: the compiler's notes are of no use to anyone.
        execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${f}
          COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endif()
  endforeach()

  set(doc ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(COPY_FILE ${packaging}/copyright ${doc}/copyright)
  execute_process(COMMAND gzip -9n -c ${packaging}/changelog
    OUTPUT_FILE ${doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
  if(EXISTS ${packaging}/lintian/${package})
    set(overrides ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
    file(MAKE_DIRECTORY ${overrides})
    file(COPY_FILE ${packaging}/lintian/${package} ${overrides}/${package})
  endif()
endforeach()
