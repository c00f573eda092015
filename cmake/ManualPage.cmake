# A manual page from a program's own --help (QCommandLineParser's layout:
# "Usage:" line, description, "Options:" with each option's lines indented),
# compressed as Debian wants it (gzip -9n: no name, no time stamp):
#   cmake -DPROGRAM=<file> -DNAME=<name> -DVERSION=<v> -DOUTPUT=<x.1.gz> [-DEXTRA=<roff>] -P ManualPage.cmake
# EXTRA, when given, holds the sections --help cannot (what the program opens,
# its files, examples), in roff, appended after OPTIONS.
# Runs the program without a display: its help must not need one.
cmake_minimum_required(VERSION 3.21)
execute_process(COMMAND ${PROGRAM} --help
  OUTPUT_VARIABLE help ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT help MATCHES "Options:")
  message(FATAL_ERROR "${NAME} --help failed (exit ${status}): ${errors}")
endif()

# roff takes a leading dot or quote as a request, a backslash as an escape,
# and wants minus signs in option names written \-.
function(roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(description "")
set(options "")
set(section usage)
foreach(line IN LISTS lines)
  if(section STREQUAL "usage")
    set(section description)
  elseif(line STREQUAL "Options:")
    set(section options)
  elseif(section STREQUAL "description")
    if(NOT line STREQUAL "")
      roff_text(text "${line}")
      string(APPEND description "${text}\n.br\n")
    endif()
  elseif(line MATCHES "^  (-[^ ].*[^ ])   +([^ ].*)$")
    roff_text(name "${CMAKE_MATCH_1}")
    roff_text(text "${CMAKE_MATCH_2}")
    string(APPEND options ".TP\n.B ${name}\n${text}\n")
  elseif(line MATCHES "^  (-[^ ].*[^ ])$")
    roff_text(name "${CMAKE_MATCH_1}")
    string(APPEND options ".TP\n.B ${name}\n")
  elseif(line MATCHES "^ +([^ ].*)$")
    roff_text(text "${CMAKE_MATCH_1}")
    string(APPEND options "${text}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n\\.br\n$" "\n" description "${description}")
string(FIND "${description}" "\n" end)
string(SUBSTRING "${description}" 0 ${end} summary)
string(REGEX REPLACE "\\.$" "" summary "${summary}")
string(TOUPPER "${NAME}" title)
roff_text(name "${NAME}")

get_filename_component(dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
file(WRITE ${page} ".TH ${title} 1 \"\" \"qelvan ${VERSION}\" \"User Commands\"
.SH NAME
${name} \\- ${summary}
.SH SYNOPSIS
.B ${name}
[\\fIoptions\\fR]
.SH DESCRIPTION
${description}.SH OPTIONS
${options}")
if(EXTRA)
  file(READ ${EXTRA} extra)
  file(APPEND ${page} "${extra}")
endif()
execute_process(COMMAND gzip -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
