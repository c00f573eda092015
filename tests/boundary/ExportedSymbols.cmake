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
set(contract_types "(Database|DatabaseError|StatementCancelled|Cancellable|DialectAware|LinkAware|ResultSink|Session|SimpleSession)")
if(KIND STREQUAL "db")
  # The public API of include/qelvan/: the session contract and the backends.
  set(types "${contract_types}")
  list(APPEND allowed
    "^qelvan::${types}::"
    "^(typeinfo|typeinfo name|vtable) for qelvan::${types}$"
    "^qelvan::ResultSet::columnIndex\\("
    "^qelvan::GatheredStatement::asOneStatement"
    "^qelvan::plainLinkName"
    "^qelvan::openEmbeddedDatabase\\("
    "^qelvan::wrapQtSqlConnection\\(")
  set(required "qelvan::openEmbeddedDatabase(" "qelvan::wrapQtSqlConnection(" "qelvan::SimpleSession::add("
    "qelvan::ResultSet::columnIndex(" "typeinfo for qelvan::DatabaseError"
    "typeinfo for qelvan::StatementCancelled" "typeinfo for qelvan::Cancellable"
    "typeinfo for qelvan::DialectAware" "typeinfo for qelvan::LinkAware")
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

# One copy of the contract: the plug-in defines none of its types (a static
# copy would show here as local symbols of its own) and takes them from the
# shared libqelvan_db it depends on.
set(copied "")
if(KIND STREQUAL "plugin")
  execute_process(COMMAND ${NM} --defined-only -C ${LIBRARY} OUTPUT_VARIABLE all_defined)
  string(REGEX MATCHALL "(typeinfo|vtable) for qelvan::${contract_types}\n" copies "${all_defined}")
  foreach(copy IN LISTS copies)
    string(STRIP "${copy}" copy)
    string(APPEND copied "\n  ${copy}")
  endforeach()
  find_program(READELF readelf REQUIRED)
  execute_process(COMMAND ${READELF} -d -W ${LIBRARY} OUTPUT_VARIABLE dynamic)
  if(NOT dynamic MATCHES "NEEDED\\)[^\n]*\\[libqelvan_db\\.so\\.[0-9]+\\]")
    string(APPEND copied "\n  (no dependency on libqelvan_db.so.<major>)")
  endif()
endif()

if(unexpected OR missing OR copied)
  message(FATAL_ERROR "${LIBRARY}:\nexported but not meant to be:${unexpected}\nmeant to be exported but missing:${missing}\n"
                      "the contract's types, copied in instead of used from libqelvan_db:${copied}")
endif()
list(LENGTH names count)
message(STATUS "${LIBRARY}: ${count} exported symbols, all intended")
