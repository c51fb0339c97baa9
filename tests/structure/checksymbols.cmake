cmake_minimum_required(VERSION 3.25)
# Lists the library's exported dynamic symbols and fails on private helpers:
# d-pointer classes (...Private), Detail namespaces and anonymous namespaces.
#   cmake -DNM=<nm> -DLIBRARY=<libtravik.so> -P checksymbols.cmake
execute_process(COMMAND "${NM}" -D --defined-only -C "${LIBRARY}"
  OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" _lines "${_out}")
set(_count 0)
set(_bad "")
foreach(_line IN LISTS _lines)
  if(_line STREQUAL "")
    continue()
  endif()
  math(EXPR _count "${_count} + 1")
  # Qt's own template instantiations (QtPrivate::, QtMetaContainerPrivate::) are not ours.
  string(REGEX REPLACE "Qt[A-Za-z]*Private::" "" _name "${_line}")
  if(_name MATCHES "Private[:( ]|Private$|::Detail::|anonymous namespace")
    list(APPEND _bad "${_line}")
  endif()
endforeach()
list(LENGTH _bad _nbad)
message("${_count} exported symbols")
if(_nbad GREATER 0)
  list(JOIN _bad "\n  " _text)
  message(FATAL_ERROR "${_nbad} private helpers exported:\n  ${_text}")
endif()
