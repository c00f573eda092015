# Run by CPack on the packages it made (CPACK_POST_BUILD_SCRIPTS). CPack
# gives every package with a library under /usr/lib a postinst and a postrm
# that run ldconfig; Debian has done that with the ldconfig trigger
# (packaging/libqelvan0/triggers) since 2015, and lintian asks for no
# maintainer scripts that do nothing else. The package is rebuilt without them.
#
# CPack has no Multi-Arch field of its own: it is written into each package's
# control file here (CPACK_QELVAN_MULTIARCH, package=value), so that the
# libraries of several architectures install side by side.
cmake_minimum_required(VERSION 3.21)

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  set(changed FALSE)
  file(STRINGS ${tree}/DEBIAN/control package REGEX "^Package: ")
  string(REGEX REPLACE "^Package: " "" package "${package}")
  foreach(entry IN LISTS CPACK_QELVAN_MULTIARCH)
    if(entry MATCHES "^${package}=(.+)$")
      set(multiarch ${CMAKE_MATCH_1})
      file(READ ${tree}/DEBIAN/control control)
      if(control MATCHES "\nMulti-Arch: ")
        message(FATAL_ERROR "${deb}: the control file has a Multi-Arch field already")
      endif()
      # After Architecture, where Debian's own tools place it.
      string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: ${multiarch}\n" control "${control}")
      file(WRITE ${tree}/DEBIAN/control "${control}")
      set(changed TRUE)
    endif()
  endforeach()
  foreach(script postinst postrm)
    set(file ${tree}/DEBIAN/${script})
    if(EXISTS ${file})
      file(READ ${file} text)
      string(REGEX REPLACE "#[^\n]*\n|set -e\n|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then\n\tldconfig\nfi\n|\n" "" rest "${text}")
      if(NOT rest STREQUAL "")
        message(FATAL_ERROR "${deb}: ${script} does more than run ldconfig:\n${text}")
      endif()
      file(REMOVE ${file})
      set(changed TRUE)
    endif()
  endforeach()
  if(changed)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b ${tree} ${deb}
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
