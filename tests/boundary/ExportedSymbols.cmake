# What a shared object of ours exports, checked against what it means to:
#   cmake -DLIBRARY=<file> -DKIND=db|plugin -P ExportedSymbols.cmake
# Fails naming every symbol that is not meant to leave the library, and every
# intended one that is missing.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

# The dynamic linker's own markers come with every shared object.
set(allowed "^(_edata|_end|__bss_start|_init|_fini)$")
if(KIND STREQUAL "db")
  # The public API of include/qelvan/: the session contract and the backends.
  set(types "(Database|DatabaseError|StatementCancelled|Cancellable|DialectAware|ResultSink|Session|SimpleSession)")
  list(APPEND allowed
    "^qelvan::${types}::"
    "^(typeinfo|typeinfo name|vtable) for qelvan::${types}$"
    "^qelvan::ResultSet::columnIndex\\("
    "^qelvan::openEmbeddedDatabase\\("
    "^qelvan::wrapQtSqlConnection\\(")
  set(required "qelvan::openEmbeddedDatabase(" "qelvan::wrapQtSqlConnection(" "qelvan::SimpleSession::add("
    "qelvan::ResultSet::columnIndex(" "typeinfo for qelvan::DatabaseError"
    "typeinfo for qelvan::StatementCancelled" "typeinfo for qelvan::Cancellable"
    "typeinfo for qelvan::DialectAware")
elseif(KIND STREQUAL "plugin")
  list(APPEND allowed "^showdll$")
  set(required "showdll")
else()
  message(FATAL_ERROR "KIND is db or plugin")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(unexpected "")
set(names "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>", the name demangled and possibly holding blanks.
  if(NOT line MATCHES "^[0-9a-f]+ [A-Za-z] (.+)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  list(APPEND names "${name}")
  set(ok FALSE)
  foreach(pattern IN LISTS allowed)
    if(name MATCHES "${pattern}")
      set(ok TRUE)
      break()
    endif()
  endforeach()
  if(NOT ok)
    string(APPEND unexpected "\n  ${name}")
  endif()
endforeach()

set(missing "")
foreach(want IN LISTS required)
  string(FIND "${names}" "${want}" at)
  if(at EQUAL -1)
    string(APPEND missing "\n  ${want}")
  endif()
endforeach()

if(unexpected OR missing)
  message(FATAL_ERROR "${LIBRARY}:\nexported but not meant to be:${unexpected}\nmeant to be exported but missing:${missing}")
endif()
list(LENGTH names count)
message(STATUS "${LIBRARY}: ${count} exported symbols, all intended")
