include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Where an installed library puts its parts. The library's headers keep their
# subsystem folders below include/Travik ("search/searchpattern.h"); the
# platform stand-ins keep theirs below include/TravikPlatform
# ("zvmime/message.h"), so a host includes them the way the library does.
set(TRAVIK_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/Travik")
set(TRAVIK_PLATFORM_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/TravikPlatform")
set(TRAVIK_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Travik")

# The package for a library a public target links that is not Qt and not one
# of ours: the arguments of its find_dependency() call, by target name.
set(TRAVIK_PACKAGE_OF_Gpgmepp "Gpgmepp")

# travik_install_library(<target>)
# Installs a shared library of the package into the export set TravikTargets.
# Installed libraries find each other in their own folder, wherever the
# package is installed.
function(travik_install_library target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "\$ORIGIN")
  install(TARGETS ${target} EXPORT TravikTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set_property(GLOBAL APPEND PROPERTY TRAVIK_INSTALLED_TARGETS ${target})
endfunction()

# travik_install_headers(<folder> <destination>)
# Installs the headers of a source folder, leaving out the private ones
# (*_p.h).
function(travik_install_headers folder destination)
  install(DIRECTORY "${folder}/" DESTINATION "${destination}"
    FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE)
endfunction()

# travik_install_package()
# Writes and installs the CMake package (TravikConfig.cmake, its version file
# and the exported targets Travik::...). Call it once every installed target
# has its links: the packages a host must find first are read from them.
function(travik_install_package)
  get_property(_targets GLOBAL PROPERTY TRAVIK_INSTALLED_TARGETS)
  set(_qt_components "")
  set(_packages "")
  foreach(_target IN LISTS _targets)
    get_target_property(_links ${_target} INTERFACE_LINK_LIBRARIES)
    if(NOT _links)
      continue()
    endif()
    foreach(_link IN LISTS _links)
      # Links made from another folder come between scope markers ("::@...").
      # A link-only entry still has to be found by the host.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _link "${_link}")
      if(_link IN_LIST _targets OR _link MATCHES "^::@")
        continue()
      elseif(_link MATCHES "^Qt6::(.+)$")
        list(APPEND _qt_components ${CMAKE_MATCH_1})
      elseif(DEFINED TRAVIK_PACKAGE_OF_${_link})
        list(APPEND _packages "${TRAVIK_PACKAGE_OF_${_link}}")
      else()
        message(FATAL_ERROR "${_target} links ${_link} publicly, which a host cannot find: "
          "set TRAVIK_PACKAGE_OF_${_link} in cmake/TravikInstall.cmake to its find_dependency() arguments")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _qt_components)
  list(SORT _qt_components)
  list(REMOVE_DUPLICATES _packages)
  list(JOIN _qt_components " " _qt_components)
  set(TRAVIK_PACKAGE_DEPENDENCIES "find_dependency(Qt6 ${TRAVIK_QT_MIN_VERSION} COMPONENTS ${_qt_components})\n")
  foreach(_package IN LISTS _packages)
    string(APPEND TRAVIK_PACKAGE_DEPENDENCIES "find_dependency(${_package})\n")
  endforeach()

  configure_package_config_file(
    "${PROJECT_SOURCE_DIR}/cmake/TravikConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/TravikConfig.cmake"
    INSTALL_DESTINATION "${TRAVIK_INSTALL_CMAKEDIR}")
  write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/TravikConfigVersion.cmake"
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
  install(FILES
    "${PROJECT_BINARY_DIR}/TravikConfig.cmake"
    "${PROJECT_BINARY_DIR}/TravikConfigVersion.cmake"
    DESTINATION "${TRAVIK_INSTALL_CMAKEDIR}")
  install(EXPORT TravikTargets
    NAMESPACE Travik::
    FILE TravikTargets.cmake
    DESTINATION "${TRAVIK_INSTALL_CMAKEDIR}")
endfunction()
