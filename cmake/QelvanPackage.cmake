# Debian packages, one per install component, as Debian ships a library:
#   libqelvan0      the shared libraries, named after their SONAME major version
#   libqelvan-dev   what a host is built with
#   qelvan-demo     the demo host, the data generator and the template
#   postgresql-15-qelvan-gather
#                   the host server's extension (where it is built,
#                   cmake/QelvanPostgresExtension.cmake)
#   cpack --config build/CPackConfig.cmake -B DIR
# Binaries are stripped and lose the build's search paths; dependencies on
# other packages come from dpkg-shlibdeps. What Debian's tools would write
# (the symbols file, the ldconfig trigger, copyright and changelog; lintian
# overrides, should one ever be needed, as packaging/lintian/<package>) is
# kept in packaging/. Install.DebianPackagesInstallCleanAndHostsBuildOnThem
# builds and checks them.
set(QELVAN_PACKAGE_MAINTAINER "qelvan developers <qelvan@users.noreply.invalid>" CACHE STRING
  "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelvan)
set(CPACK_PACKAGE_VENDOR "qelvan developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QELVAN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Installed with DESTDIR, so files written at install time (the pkg-config
# files) name /usr, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStaging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageScripts.cmake)
set(CPACK_QELVAN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development demo)
if(TARGET qelvan_gather)
  list(APPEND CPACK_COMPONENTS_ALL postgresql)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QELVAN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The libraries this build made are not installed packages yet: found here,
# they are left out of the dependencies dpkg-shlibdeps writes, and each
# package names libqelvan0 itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(_qelvan_exact "libqelvan0 (= ${PROJECT_VERSION})")
# The libraries and the files to build on them go to the architecture's own
# folder (the headers are the same on every architecture), so both packages
# can be installed for several architectures at once; the demo's programs
# cannot.
set(CPACK_QELVAN_MULTIARCH "libqelvan0=same" "libqelvan-dev=same")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libqelvan0)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The window speaks Chinese: Qt's own dialogs need its translations, and the
# window and the reports are set in the Song face this font provides.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-arphic-uming")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/libqelvan0/symbols
  ${PROJECT_SOURCE_DIR}/packaging/libqelvan0/triggers)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "sales summary plug-in for business host applications
The plug-in libqelvan.so.0 exports one call, showdll. It shows a modal
window over the host application in which a clerk picks a date range and
a company, runs a per-product sales summary against that company's
database, reads it in a grid with column totals, and previews and prints
it through a report template. Its texts are Simplified Chinese.
.
The package also holds libqelvan_db.so.0, the database contract shared
by hosts and the plug-in, with backends for SQLite files and Qt SQL
connections.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libqelvan-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${_qelvan_exact}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "sales summary plug-in for business host applications - development files
Headers, CMake package (find_package(qelvan)) and pkg-config files (qelvan,
qelvan-db) for building a host application that calls the qelvan plug-in
and hands it its database. The headers need only the C++17 standard
library.")

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME qelvan-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "${_qelvan_exact}")
set(CPACK_DEBIAN_DEMO_DESCRIPTION "sales summary plug-in for business host applications - demo
A demo host application that calls the qelvan plug-in (qelvan-host), a
generator of demo sales databases (qelvan-demo-gen) and the default report
template, installed in /usr/share/qelvan.")

# Named as Debian names a server's extensions: for the one major version
# it was built against, whose server loads it.
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_NAME postgresql-${QELVAN_PG_MAJOR}-qelvan-gather)
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_SECTION database)
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_DEPENDS "postgresql-${QELVAN_PG_MAJOR}")
set(CPACK_DEBIAN_POSTGRESQL_DESCRIPTION "sales summary plug-in for business host applications - server extension
The PostgreSQL extension qelvan_gather for the host server of a head office
whose companies' sales live on many branch servers: one statement over
every branch at once (CREATE EXTENSION qelvan_gather). Its module connects
to every branch together and sends each its piece before reading any,
through the foreign servers and the clerks' own user mappings.")

include(CPack)
cpack_add_component(runtime DISPLAY_NAME "Shared libraries")
cpack_add_component(development DISPLAY_NAME "Development files")
cpack_add_component(demo DISPLAY_NAME "Demo")
if(TARGET qelvan_gather)
  cpack_add_component(postgresql DISPLAY_NAME "PostgreSQL extension")
endif()
