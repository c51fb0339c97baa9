cmake_minimum_required(VERSION 3.25)
# Checks that every dialog and folder property page of the library is named
# in a test that walks its controls (Tab and the screen-reader names): a
# test program that uses the shared walk (walkTabs, TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN
# or TRAVIK_VERIFY_CONTROLS_NAMED of tests/support) and names the class.
#   cmake -DSOURCE_DIR=<tree with src/ and tests/> -P checkdialogswalked.cmake
set(_class_re "class[ \t]+(TRAVIK_[A-Z_]+[ \t]+)?([A-Za-z_][A-Za-z0-9_]*)[ \t]*(final[ \t]*)?:[ \t]*public[ \t]+(QDialog|Ombrel::CollectionPropertiesPage)[ \t\n{]")
set(_walk_re "walkTabs\\(|TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN|TRAVIK_VERIFY_CONTROLS_NAMED")

set(_walking "")
file(GLOB_RECURSE _tests "${SOURCE_DIR}/tests/*.cpp")
foreach(_test IN LISTS _tests)
  file(READ "${_test}" _text)
  if(_text MATCHES "${_walk_re}")
    string(APPEND _walking "\n${_text}\n")
  endif()
endforeach()

set(_classes "")
set(_missing 0)
file(GLOB_RECURSE _sources "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
list(SORT _sources)
foreach(_source IN LISTS _sources)
  file(READ "${_source}" _text)
  string(REGEX MATCHALL "${_class_re}" _declarations "${_text}")
  foreach(_declaration IN LISTS _declarations)
    string(REGEX MATCH "${_class_re}" _ "${_declaration}")
    set(_class "${CMAKE_MATCH_2}")
    list(APPEND _classes "${_class}")
    if(NOT _walking MATCHES "[^A-Za-z0-9_]${_class}[^A-Za-z0-9_]")
      file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_source}")
      message("${_rel}: ${_class} is shown by the library but no test walks its controls")
      math(EXPR _missing "${_missing} + 1")
    endif()
  endforeach()
endforeach()

if(_missing GREATER 0)
  message(FATAL_ERROR "${_missing} dialog(s) or page(s) outside the walk")
endif()
list(LENGTH _classes _count)
message("Every dialog and page is walked: ${_count} classes")
