# The Debian packages as a host developer meets them:
#   1. The shipped configuration (the preset "package": Debian's hardening
#      flags, no tests) is built in a folder of its own, kept between runs;
#      CPack builds the packages from it; each is checked for what Debian
#      asks of a library package (stripped, no search path of its own, SONAME
#      and its dependency on libqelvan_db, the stack protector, read-only
#      relocations bound at load, Multi-Arch) and by lintian -I --pedantic:
#      no tag at all but those packaging/lintian explains.
#   2. They are installed: with dpkg -i on a CI machine, where the test runs as
#      root (and removed again afterwards); elsewhere unpacked into a fresh
#      folder, so a developer's machine, shared or not, keeps its /usr as it was.
#   3. Against the installed files: examples/minimal_host built through
#      find_package and through pkg-config, each run offscreen to the window
#      and back; a Qt host whose database crosses both libraries' boundaries
#      (tests/install/packaged_host); the demo host's help without a display,
#      and the installed demo end to end.
#   4. The same build installed into a prefix of its own, the prefix moved,
#      and examples/minimal_host built on the moved prefix both ways and run
#      without LD_LIBRARY_PATH.
# Needs dpkg-dev, lintian and pkg-config (scripts/setup --tests); says
# "SKIPPED: " without them.
cmake_minimum_required(VERSION 3.21)

foreach(tool dpkg-deb dpkg-shlibdeps lintian pkg-config file readelf)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIPPED: ${tool} is not installed (scripts/setup --tests)")
    return()
  endif()
endforeach()

# The package build outlives the run, so a second run builds only what changed.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0" AND "$ENV{CI}" STREQUAL "true")
  set(with_dpkg TRUE)
  set(root "")
else()
  set(with_dpkg FALSE)
  set(root ${WORK_DIR}/root)
endif()
set(packages libqelvan0 libqelvan-dev qelvan-demo)

function(remove_installed)
  if(with_dpkg)
    execute_process(COMMAND dpkg --purge ${packages} OUTPUT_QUIET ERROR_QUIET)
  endif()
endfunction()

function(fail)
  remove_installed()
  message(FATAL_ERROR ${ARGN})
endfunction()

# run(<name> <command...>): runs a command, fails the test naming it unless it
# exits 0; its output is left in <name>_out.
macro(run name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE ${name}_out ERROR_VARIABLE ${name}_out)
  if(NOT _rc EQUAL 0)
    fail("${name}: exit ${_rc}\n${${name}_out}")
  endif()
endmacro()

# 1. Build and inspect.
string(TIMESTAMP started "%s")
set(launcher "")
if(LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
run(package_configure ${CMAKE_COMMAND} -E chdir ${SOURCE_DIR}
    ${CMAKE_COMMAND} --preset package -B ${PACKAGE_BUILD_DIR} ${launcher})
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
run(package_build ${CMAKE_COMMAND} --build ${PACKAGE_BUILD_DIR} -j${cores})
string(TIMESTAMP built "%s")
math(EXPR seconds "${built} - ${started}")
message(STATUS "the shipped configuration built in ${seconds} s")
run(cpack cpack --config ${PACKAGE_BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/out)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(debs "")
foreach(p IN LISTS packages)
  file(GLOB deb ${WORK_DIR}/out/${p}_*_${arch}.deb)
  if(NOT deb)
    fail("no package ${p} among: ${cpack_out}")
  endif()
  list(APPEND debs ${deb})
  file(SIZE ${deb} size)
  run(info dpkg-deb -f ${deb} Installed-Size Depends Multi-Arch)
  string(REPLACE "\n" "; " info "${info_out}")
  message(STATUS "${p}: ${size} bytes; ${info}")
endforeach()
# The host server's extension, where the build made it (the server's
# headers installed): its files where PostgreSQL 15 reads them, and lintian
# clean as the others. Not installed here: the PostgreSQL tests use the
# system's server with the files scripts/postgres put there.
file(GLOB extension_deb ${WORK_DIR}/out/postgresql-*-qelvan-gather_*_${arch}.deb)
if(extension_deb)
  run(extension_files dpkg-deb -c ${extension_deb})
  foreach(f lib/postgresql/15/lib/qelvan_gather.so share/postgresql/15/extension/qelvan_gather.control
            share/postgresql/15/extension/qelvan_gather--1.1.sql share/postgresql/15/extension/qelvan_gather--1.0--1.1.sql)
    string(FIND "${extension_files_out}" "./usr/${f}\n" at)
    if(at EQUAL -1)
      fail("${extension_deb} has no /usr/${f}:\n${extension_files_out}")
    endif()
  endforeach()
endif()
list(GET debs 0 runtime_deb)
run(unpack dpkg-deb -x ${runtime_deb} ${WORK_DIR}/inspect)
foreach(lib libqelvan libqelvan_db)
  set(file ${WORK_DIR}/inspect/usr/${LIBDIR}/${lib}.so.0)
  if(NOT EXISTS ${file})
    fail("libqelvan0 has no ${LIBDIR}/${lib}.so.0")
  endif()
  run(sections readelf -S -W ${file})
  run(dynamic readelf -d -W ${file})
  if(sections_out MATCHES "\\.symtab|\\.debug_")
    fail("${lib} is not stripped")
  endif()
  if(dynamic_out MATCHES "RPATH|RUNPATH")
    fail("${lib} carries a search path of its own:\n${dynamic_out}")
  endif()
  if(NOT dynamic_out MATCHES "SONAME\\)[^\n]*\\[${lib}\\.so\\.0\\]")
    fail("${lib}: SONAME is not ${lib}.so.0:\n${dynamic_out}")
  endif()
  # One copy of the contract's types: the plug-in takes them from libqelvan_db.
  if(lib STREQUAL "libqelvan" AND NOT dynamic_out MATCHES "NEEDED\\)[^\n]*\\[libqelvan_db\\.so\\.0\\]")
    fail("the plug-in does not use the shared libqelvan_db.so.0:\n${dynamic_out}")
  endif()
  file(SIZE ${file}.1.0 size)
  message(STATUS "${lib}.so.0 stripped: ${size} bytes")
endforeach()
# Debian's hardening on everything shipped: the stack protector's handler is
# called, relocations are read-only and bound when loaded.
list(GET debs 2 demo_deb)
run(unpack dpkg-deb -x ${demo_deb} ${WORK_DIR}/inspect)
foreach(f ${LIBDIR}/libqelvan.so.0 ${LIBDIR}/libqelvan_db.so.0 bin/qelvan-host bin/qelvan-demo-gen)
  run(symbols readelf -W --dyn-syms ${WORK_DIR}/inspect/usr/${f})
  run(dynamic readelf -W -d -l ${WORK_DIR}/inspect/usr/${f})
  if(NOT symbols_out MATCHES "__stack_chk_fail")
    fail("${f} is built without the stack protector")
  endif()
  if(NOT dynamic_out MATCHES "GNU_RELRO" OR NOT dynamic_out MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW")
    fail("${f} lacks RELRO or BIND_NOW:\n${dynamic_out}")
  endif()
endforeach()
# The libraries and what builds on them install for several architectures
# at once; the demo's programs do not.
foreach(p libqelvan0 libqelvan-dev)
  file(GLOB deb ${WORK_DIR}/out/${p}_*_${arch}.deb)
  run(multiarch dpkg-deb -f ${deb} Multi-Arch)
  if(NOT multiarch_out MATCHES "^same")
    fail("${p} is not Multi-Arch: same")
  endif()
endforeach()

# Every tag counts, informational and pedantic ones too; a tag that is a
# false alarm is overridden in packaging/lintian with the reason.
execute_process(COMMAND lintian -I --pedantic --fail-on error,warning,info,pedantic ${debs} ${extension_deb}
  RESULT_VARIABLE rc OUTPUT_VARIABLE lintian_out ERROR_VARIABLE lintian_err)
message(STATUS "lintian -I --pedantic: exit ${rc}\n${lintian_out}")
if(NOT rc EQUAL 0 OR lintian_out MATCHES "(^|\n)[EWIPX]: ")
  fail("lintian finds something:\n${lintian_out}${lintian_err}")
endif()

# 2. Install.
if(with_dpkg)
  remove_installed()
  run(install dpkg -i ${debs})
  # The ldconfig trigger has made the libraries known by their SONAME.
  run(cache ldconfig -p)
  if(NOT cache_out MATCHES "libqelvan\\.so\\.0 " OR NOT cache_out MATCHES "libqelvan_db\\.so\\.0 ")
    fail("after dpkg -i the dynamic linker does not know libqelvan.so.0 and libqelvan_db.so.0")
  endif()
  set(run_env "")
  set(prefix_args "")
  set(pkg_config_args "")
else()
  foreach(deb IN LISTS debs)
    run(unpack dpkg-deb -x ${deb} ${root})
  endforeach()
  set(run_env LD_LIBRARY_PATH=${root}/usr/${LIBDIR})
  set(prefix_args -DCMAKE_PREFIX_PATH=${root}/usr)
  set(pkg_config_args --define-variable=prefix=${root}/usr)
endif()
if(with_dpkg)
  message(STATUS "installed with dpkg -i")
else()
  message(STATUS "unpacked into ${root}")
endif()
foreach(f usr/${LIBDIR}/libqelvan.so usr/${LIBDIR}/libqelvan_db.so usr/include/qelvan/showdll.h
          usr/${LIBDIR}/cmake/qelvan/qelvanConfig.cmake usr/${LIBDIR}/pkgconfig/qelvan.pc
          usr/bin/qelvan-host usr/bin/qelvan-demo-gen usr/share/qelvan/vuq_xstgjfp1.frf
          usr/share/man/man1/qelvan-host.1.gz usr/share/doc/libqelvan0/copyright)
  if(NOT EXISTS ${root}/${f})
    fail("not installed: /${f}")
  endif()
endforeach()

# 3. Use.
run(help ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM ${run_env}
    ${root}/usr/bin/qelvan-host --help)
if(NOT help_out MATCHES "Usage: " OR NOT help_out MATCHES "--db <file>")
  fail("qelvan-host --help without a display:\n${help_out}")
endif()

set(data ${WORK_DIR}/data)
run(generate ${CMAKE_COMMAND} -E env ${run_env}
    ${root}/usr/bin/qelvan-demo-gen --out ${data} --size small --end-date 2026-01-31)

# examples/ as a project of its own, as a host developer would start.
run(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/with-cmake -G ${GENERATOR}
    ${prefix_args} -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
run(build ${CMAKE_COMMAND} --build ${WORK_DIR}/with-cmake)

run(flags ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${root}/usr/${LIBDIR}/pkgconfig
    pkg-config ${pkg_config_args} --cflags --libs qelvan)
separate_arguments(flags UNIX_COMMAND "${flags_out}")
file(MAKE_DIRECTORY ${WORK_DIR}/with-pkg-config)
run(compile ${CXX} -std=c++17 ${SOURCE_DIR}/examples/minimal_host/main.cpp ${flags}
    -o ${WORK_DIR}/with-pkg-config/minimal_host)

foreach(way with-cmake/minimal_host with-pkg-config)
  run(window ${CMAKE_COMMAND} -E env ${run_env} LD_PRELOAD=${EXIT_PRESSER} QT_QPA_PLATFORM=offscreen
      ${WORK_DIR}/${way}/minimal_host ${data}/vuq.db)
  # (placed inside the offscreen screen, 800 by 600, wherever the host asked)
  if(NOT window_out MATCHES "window 780x490 at [0-9]+,[0-9]+, companies [1-9]")
    fail("minimal_host in ${way}: the window did not show over the demo data:\n${window_out}")
  endif()
  message(STATUS "minimal_host in ${way}: ${window_out}")
endforeach()

run(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/packaged_host -B ${WORK_DIR}/packaged-host
    -G ${GENERATOR} ${prefix_args})
run(build ${CMAKE_COMMAND} --build ${WORK_DIR}/packaged-host)
run(crossing ${CMAKE_COMMAND} -E env ${run_env} QT_QPA_PLATFORM=offscreen
    ${WORK_DIR}/packaged-host/packaged_host ${data}/vuq.db)
message(STATUS "packaged_host:\n${crossing_out}")
if(NOT crossing_out MATCHES "mapped: ${root}/usr/${LIBDIR}/libqelvan_db\\.so\\.0\\.")
  fail("packaged_host did not use the installed libqelvan_db:\n${crossing_out}")
endif()

file(COPY ${root}/usr/share/qelvan/vuq_xstgjfp1.frf DESTINATION ${data})
run(demo ${CMAKE_COMMAND} -E chdir ${data} ${CMAKE_COMMAND} -E env ${run_env} QT_QPA_PLATFORM=offscreen
    ${root}/usr/bin/qelvan-host --db vuq.db --screenshot ${WORK_DIR}/shot.png --query --print)
if(NOT EXISTS ${WORK_DIR}/shot.png)
  fail("the installed qelvan-host saved no picture:\n${demo_out}")
endif()

# 4. A prefix of one's own, moved after it was installed.
run(install_prefix ${CMAKE_COMMAND} --install ${PACKAGE_BUILD_DIR} --prefix ${WORK_DIR}/prefix)
file(RENAME ${WORK_DIR}/prefix ${WORK_DIR}/moved)
set(moved ${WORK_DIR}/moved)
run(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/moved-cmake -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${moved} -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
run(build ${CMAKE_COMMAND} --build ${WORK_DIR}/moved-cmake)
run(flags ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${moved}/${LIBDIR}/pkgconfig
    pkg-config --cflags --libs qelvan)
if(NOT flags_out MATCHES "-I${moved}/")
  fail("the moved prefix's pkg-config files do not name it:\n${flags_out}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags_out}")
file(MAKE_DIRECTORY ${WORK_DIR}/moved-pkg-config)
run(compile ${CXX} -std=c++17 ${SOURCE_DIR}/examples/minimal_host/main.cpp ${flags}
    -o ${WORK_DIR}/moved-pkg-config/minimal_host)
foreach(way moved-cmake/minimal_host moved-pkg-config)
  run(window ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH LD_PRELOAD=${EXIT_PRESSER} QT_QPA_PLATFORM=offscreen
      ${WORK_DIR}/${way}/minimal_host ${data}/vuq.db)
  if(NOT window_out MATCHES "window 780x490 at [0-9]+,[0-9]+, companies [1-9]")
    fail("minimal_host in ${way}: the window did not show over the demo data:\n${window_out}")
  endif()
  message(STATUS "minimal_host in ${way}, on the moved prefix: ${window_out}")
endforeach()

remove_installed()
if(with_dpkg)
  run(cache ldconfig -p)
  if(cache_out MATCHES "libqelvan")
    fail("after dpkg --purge the dynamic linker still knows libqelvan")
  endif()
endif()
string(TIMESTAMP finished "%s")
math(EXPR seconds "${finished} - ${started}")
message(STATUS "packages built, checked, installed, used and removed in ${seconds} s")
