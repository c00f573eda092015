# What a host outside this tree needs: the plug-in, the bundled backends and
# the public headers, found through find_package(qelvan) or pkg-config; with
# them the demo host, the demo data generator and the default template. Each
# file belongs to one component, and each component is one Debian package
# (cmake/QelvanPackage.cmake):
#   runtime      the two shared libraries (SONAME and the real file)
#   development  the public headers, the unversioned links, the CMake package
#                and the pkg-config files
#   demo         the demo host, the data generator, the template, their manuals
#
# The exported targets carry no toolkit in their interface: the public headers
# use the standard library only, so a host needs no Qt to compile against them.

# Libraries go to the multiarch folder whatever the prefix (set at the top, before
# any package found includes GNUInstallDirs).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QELVAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qelvan)
file(RELATIVE_PATH _qelvan_bin_to_lib
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})

# The public ABI (the exports tests/boundary checks, listed with the version
# that brought each in packaging/libqelvan0/symbols) is the contract of the
# major version: removing or changing any of it means a new SONAME.
set_target_properties(qelvan qelvan_db PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})

# What is shipped binds all its symbols when loaded, so its relocation tables
# can be made read-only at once (Debian's "bindnow" hardening).
foreach(shipped qelvan qelvan_db qelvan-host qelvan-demo-gen)
  target_link_options(${shipped} PRIVATE "LINKER:-z,now")
endforeach()

set_target_properties(qelvan_headers PROPERTIES EXPORT_NAME headers)
# A prefix can be moved: the plug-in finds the backends beside it, the
# programs find both. The packages drop these paths (the libraries are in the
# system's folder there).
set_target_properties(qelvan PROPERTIES EXPORT_NAME qelvan INSTALL_RPATH "$ORIGIN")
set_target_properties(qelvan_db PROPERTIES EXPORT_NAME db INSTALL_RPATH "$ORIGIN")
set_target_properties(qelvan-host qelvan-demo-gen PROPERTIES INSTALL_RPATH "$ORIGIN/${_qelvan_bin_to_lib}")
# The demo host looks for the plug-in of its own prefix first.
target_compile_definitions(qelvan-host PRIVATE QELVAN_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}")

install(TARGETS qelvan qelvan_db qelvan_headers EXPORT qelvanTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/qelvan DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT qelvanTargets NAMESPACE qelvan:: DESTINATION ${QELVAN_CMAKE_DIR} COMPONENT development)

# The ABI is the major version's, so any 0.x satisfies find_package(qelvan 0.1).
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qelvanConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES cmake/qelvanConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/qelvanConfigVersion.cmake
  DESTINATION ${QELVAN_CMAKE_DIR} COMPONENT development)

# pkg-config: qelvan-db for the backends and the session contract, qelvan for
# the plug-in on top of them. Written when installed. In /usr (the packages)
# they name /usr: pkg-config leaves the system's own folders out of the flags
# only when they are spelled as such, and -I/usr/include would hide the C
# library's headers from the C++ library's. In a prefix of one's own they name
# the prefix through their own place (${pcfiledir}), so the prefix can be
# moved, and carry a search path, so a host built with them runs as one built
# with CMake does, without LD_LIBRARY_PATH.
file(RELATIVE_PATH _qelvan_pc_to_prefix /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
string(REGEX REPLACE "/$" "" _qelvan_pc_to_prefix "${_qelvan_pc_to_prefix}")
foreach(pc qelvan qelvan-db)
  install(CODE "
    if(\"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"/usr\" OR IS_ABSOLUTE \"${CMAKE_INSTALL_LIBDIR}\")
      set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
      set(rpath \"\")
    else()
      set(prefix \"\\\${pcfiledir}/${_qelvan_pc_to_prefix}\")
      set(rpath \" -Wl,-rpath,\\\${libdir}\")
    endif()
    set(libdir \"${CMAKE_INSTALL_LIBDIR}\")
    set(includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(version \"${PROJECT_VERSION}\")
    configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/${pc}.pc.in\" \"${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${pc}.pc\" @ONLY)
    file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${pc}.pc\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")"
    COMPONENT development)
endforeach()

install(TARGETS qelvan-host qelvan-demo-gen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo)
install(FILES demo/vuq_xstgjfp1.frf DESTINATION ${CMAKE_INSTALL_DATADIR}/qelvan COMPONENT demo)

# Manual pages of the two programs, made from their own --help (which needs
# no display), so they say what the programs do.
set(_qelvan_manuals "")
# The demo host's page also says what it opens, where its template is, and how
# qelvan-demo-gen goes with it (host/qelvan-host.1.extra).
set(_qelvan_manual_extra_qelvan-host ${CMAKE_CURRENT_SOURCE_DIR}/host/qelvan-host.1.extra)
foreach(program qelvan-host qelvan-demo-gen)
  set(manual ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz)
  set(extra ${_qelvan_manual_extra_${program}})
  add_custom_command(OUTPUT ${manual}
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
            ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
            -DVERSION=${PROJECT_VERSION} -DOUTPUT=${manual} -DEXTRA=${extra}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManualPage.cmake
    DEPENDS ${program} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManualPage.cmake ${extra}
    COMMENT "Manual page of ${program}" VERBATIM)
  list(APPEND _qelvan_manuals ${manual})
endforeach()
add_custom_target(qelvan_manuals ALL DEPENDS ${_qelvan_manuals})
install(FILES ${_qelvan_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT demo)

include(cmake/QelvanPackage.cmake)
