# The host server's extension qelvan_gather (packaging/postgresql): its C
# module built against the headers of the PostgreSQL that pg_config names,
# installed with its control and SQL files where that server reads them
# (install component "postgresql", the package postgresql-<major>-qelvan-gather).
# Left out, with a message, where the server's headers are not installed
# (postgresql-server-dev-15, scripts/setup --postgres); scripts/postgres
# builds the same module with PostgreSQL's own build system for the
# throw-away servers.
option(QELVAN_POSTGRES_EXTENSION "Build the host server's extension qelvan_gather where pg_config and the server's headers are" ON)

if(QELVAN_POSTGRES_EXTENSION)
  find_program(QELVAN_PG_CONFIG pg_config)
  pkg_check_modules(QELVAN_LIBPQ IMPORTED_TARGET libpq)
endif()
if(QELVAN_POSTGRES_EXTENSION AND QELVAN_PG_CONFIG AND QELVAN_LIBPQ_FOUND)
  foreach(what includedir-server pkglibdir sharedir version)
    string(MAKE_C_IDENTIFIER ${what} var)
    execute_process(COMMAND ${QELVAN_PG_CONFIG} --${what} OUTPUT_VARIABLE pg_${var}
      OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      set(pg_includedir_server "")
    endif()
  endforeach()
endif()

if(QELVAN_POSTGRES_EXTENSION AND EXISTS "${pg_includedir_server}/postgres.h")
  string(REGEX MATCH "[0-9]+" QELVAN_PG_MAJOR "${pg_version}")
  # Relative to the install prefix where pg_config's folders lie under it
  # (/usr for the packages), so that a staged install keeps the layout.
  foreach(var pkglibdir sharedir)
    file(RELATIVE_PATH rel ${CMAKE_INSTALL_PREFIX} ${pg_${var}})
    if(NOT rel MATCHES "^\\.\\.")
      set(pg_${var} ${rel})
    endif()
  endforeach()

  add_library(qelvan_gather MODULE packaging/postgresql/qelvan_gather.c)
  target_include_directories(qelvan_gather SYSTEM PRIVATE ${pg_includedir_server})
  target_link_libraries(qelvan_gather PRIVATE PkgConfig::QELVAN_LIBPQ)
  # The server's own rules for its modules: wrapping arithmetic, no
  # aliasing assumptions, and every symbol seen (PG_MODULE_MAGIC, the
  # function entry points).
  target_compile_options(qelvan_gather PRIVATE -fwrapv -fno-strict-aliasing -Wall
    $<$<BOOL:${QELVAN_WERROR}>:-Werror>)
  set_target_properties(qelvan_gather PROPERTIES PREFIX "" C_STANDARD 99 C_VISIBILITY_PRESET default
    AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/postgresql)
  install(TARGETS qelvan_gather LIBRARY DESTINATION ${pg_pkglibdir} COMPONENT postgresql)
  install(FILES
      packaging/postgresql/qelvan_gather.control
      packaging/postgresql/qelvan_gather--1.0.control
      packaging/postgresql/qelvan_gather--1.0.sql
      packaging/postgresql/qelvan_gather--1.1.sql
      packaging/postgresql/qelvan_gather--1.0--1.1.sql
    DESTINATION ${pg_sharedir}/extension COMPONENT postgresql)
  message(STATUS "qelvan_gather: the extension for PostgreSQL ${QELVAN_PG_MAJOR}")
elseif(QELVAN_POSTGRES_EXTENSION)
  message(STATUS "qelvan_gather: not built (no pg_config with the server's headers, postgresql-server-dev-15; or no libpq)")
endif()
