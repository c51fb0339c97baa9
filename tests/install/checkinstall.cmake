cmake_minimum_required(VERSION 3.25)
# Installs the build tree into a fresh prefix, checks what was installed, then
# configures, builds and runs a host program against it with find_package.
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch folder>
#         -DHOST_SOURCE_DIR=<host project> -DGENERATOR=<generator> -DCXX=<compiler>
#         [-DLAUNCHER=<compiler launcher>] [-DHOST_LINK_FLAGS=<flags>] -DCONFIG=<build type>
#         -DREADELF=<readelf> -DLIBDIR=<lib folder> -DINCLUDEDIR=<include folder> -DDATADIR=<data folder>
#         -P checkinstall.cmake

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${_rc}):\n${_out}")
  endif()
endfunction()

set(_failures "")
macro(fail text)
  list(APPEND _failures "${text}")
endmacro()

set(_prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
run("Installing" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${_prefix}" --config "${CONFIG}")

# The parts a host needs, where it looks for them.
foreach(_file IN ITEMS
    "${LIBDIR}/libtravik.so"
    "${LIBDIR}/libzvmime.so"
    "${LIBDIR}/cmake/Travik/TravikConfig.cmake"
    "${LIBDIR}/cmake/Travik/TravikConfigVersion.cmake"
    "${LIBDIR}/cmake/Travik/TravikTargets.cmake"
    "${INCLUDEDIR}/Travik/travik_export.h"
    "${INCLUDEDIR}/Travik/search/searchpattern.h"
    "${INCLUDEDIR}/Travik/kernel/mailfilteragentinterface.h"
    "${INCLUDEDIR}/TravikPlatform/zvmime/message.h"
    "${INCLUDEDIR}/TravikPlatform/zvmime/zvmime_export.h"
    "${DATADIR}/qlogging-categories6/travik.categories"
    "${DATADIR}/dbus-1/interfaces/org.freedesktop.Ombrel.MailFilterAgent.xml")
  if(NOT EXISTS "${_prefix}/${_file}")
    fail("${_file} is not installed")
  endif()
endforeach()

# The library links by its versioned name.
file(GLOB _libraries "${_prefix}/${LIBDIR}/libtravik.so.*.*")
if(_libraries)
  list(GET _libraries 0 _library)
  execute_process(COMMAND "${READELF}" -d "${_library}" OUTPUT_VARIABLE _dynamic RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR NOT _dynamic MATCHES "Library soname: \\[libtravik\\.so\\.[0-9]+\\]")
    fail("${_library} has no SONAME libtravik.so.<major>")
  endif()
else()
  fail("no versioned libtravik.so is installed")
endif()

# Nothing installed may lead back into the source or build tree: not a text
# file (package files, headers) nor a library's run path. Private headers and
# test sources stay behind.
file(GLOB_RECURSE _installed LIST_DIRECTORIES false RELATIVE "${_prefix}" "${_prefix}/*")
foreach(_file IN LISTS _installed)
  set(_path "${_prefix}/${_file}")
  if(_file MATCHES "_p\\.h$")
    fail("the private header ${_file} is installed")
  endif()
  # A host links against the library built with or without tests: no
  # installed header may declare what only a build with tests exports.
  if(_file MATCHES "\\.h$")
    file(STRINGS "${_prefix}/${_file}" _tests_only REGEX "TRAVIK_TESTS_EXPORT")
    if(_tests_only)
      fail("${_file} declares symbols exported only for tests")
    endif()
  endif()
  if(_file MATCHES "\\.so(\\.[0-9]+)*$")
    if(NOT IS_SYMLINK "${_path}")
      file(READ_ELF "${_path}" RUNPATH _runpath RPATH _rpath)
      string(FIND "${_runpath};${_rpath}" "${BUILD_DIR}" _in_build)
      string(FIND "${_runpath};${_rpath}" "${SOURCE_DIR}" _in_source)
      if(_in_build GREATER -1 OR _in_source GREATER -1)
        fail("${_file} looks for libraries in the source or build tree: ${_runpath}${_rpath}")
      endif()
    endif()
  else()
    file(READ "${_path}" _text)
    string(FIND "${_text}" "${BUILD_DIR}" _in_build)
    string(FIND "${_text}" "${SOURCE_DIR}" _in_source)
    if(_in_build GREATER -1 OR _in_source GREATER -1)
      fail("${_file} names a path in the source or build tree")
    endif()
  endif()
endforeach()

# Every logging category the sources define is listed for the logging tools.
set(_listed "")
file(GLOB _category_files "${_prefix}/${DATADIR}/qlogging-categories6/*.categories")
foreach(_category_file IN LISTS _category_files)
  file(STRINGS "${_category_file}" _lines REGEX "^[^#]")
  foreach(_line IN LISTS _lines)
    string(REGEX MATCH "^[^ ]+" _name "${_line}")
    list(APPEND _listed "${_name}")
  endforeach()
endforeach()
file(GLOB_RECURSE _sources "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/platform/*.cpp")
foreach(_source IN LISTS _sources)
  file(STRINGS "${_source}" _definitions REGEX "Q_LOGGING_CATEGORY\\(")
  foreach(_definition IN LISTS _definitions)
    if(_definition MATCHES "Q_LOGGING_CATEGORY\\([^,]+, *\"([^\"]+)\"")
      if(NOT CMAKE_MATCH_1 IN_LIST _listed)
        fail("the logging category ${CMAKE_MATCH_1} is in no installed .categories file")
      endif()
    endif()
  endforeach()
endforeach()

if(_failures)
  list(JOIN _failures "\n  " _text)
  message(FATAL_ERROR "The installed library is incomplete:\n  ${_text}")
endif()

# Every installed header finds what it includes in a host with nothing but the
# package's include directories: one source including them all.
file(GLOB_RECURSE _headers RELATIVE "${_prefix}/${INCLUDEDIR}" "${_prefix}/${INCLUDEDIR}/*.h")
list(SORT _headers)
set(_all "// Every installed header.\n")
foreach(_header IN LISTS _headers)
  # Included the way a host does: below include/Travik or include/TravikPlatform.
  string(REGEX MATCH "^[^/]+/(.*)$" _ "${_header}")
  string(APPEND _all "#include <${CMAKE_MATCH_1}>\n")
endforeach()
file(WRITE "${WORK_DIR}/allheaders.cpp" "${_all}")

set(_options "")
if(LAUNCHER)
  list(APPEND _options "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}")
endif()
if(HOST_LINK_FLAGS)
  list(APPEND _options "-DCMAKE_EXE_LINKER_FLAGS=${HOST_LINK_FLAGS}")
endif()
run("Configuring the host" "${CMAKE_COMMAND}" -S "${HOST_SOURCE_DIR}" -B "${WORK_DIR}/host"
  -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" ${_options} "-DCMAKE_BUILD_TYPE=${CONFIG}"
  "-DCMAKE_PREFIX_PATH=${_prefix}" "-DINSTALLED_HOST_HEADER_CHECK=${WORK_DIR}/allheaders.cpp")
run("Building the host" "${CMAKE_COMMAND}" --build "${WORK_DIR}/host" --config "${CONFIG}")
# The host runs offscreen with a home of its own, so that it reads and writes
# none of the user's files.
set(_home "${WORK_DIR}/home")
file(MAKE_DIRECTORY "${_home}")
run("Running the host" "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "HOME=${_home}"
  "XDG_CONFIG_HOME=${_home}/config" "XDG_DATA_HOME=${_home}/data" "XDG_CACHE_HOME=${_home}/cache"
  "XDG_STATE_HOME=${_home}/state"
  "${WORK_DIR}/host/installedhost")
message("The host built against the installed library runs.")
