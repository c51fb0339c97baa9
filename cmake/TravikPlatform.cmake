include(GenerateExportHeader)

# travik_add_platform_layer(<name> SOURCES <files...>
#                           [PUBLIC <targets...>] [PRIVATE <targets...>]
#                           [TRANSLATION_DOMAIN <domain>] [PRECOMPILED])
#
# One stand-in platform library: a shared library named after its folder under
# platform/, as the real platform library would be. Symbols are hidden unless
# marked with the generated <NAME>_EXPORT macro; the header is included as
# "<name>/<name>_export.h". Headers are included as "<name>/<file>.h" by
# everything that links the layer. The layer installs beside the library, with
# its headers below include/TravikPlatform, in the package's export set
# (Travik::<name>).
function(travik_add_platform_layer name)
  cmake_parse_arguments(L "PRECOMPILED" "TRANSLATION_DOMAIN" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} SHARED ${L_SOURCES})
  travik_unity_build(${name})
  add_library(Travik::${name} ALIAS ${name})
  generate_export_header(${name}
    EXPORT_FILE_NAME "${PROJECT_BINARY_DIR}/platform/${name}/${name}_export.h")
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${name})
  target_include_directories(${name} PUBLIC
    "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform>"
    "$<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/platform>"
    "$<INSTALL_INTERFACE:${TRAVIK_PLATFORM_INSTALL_INCLUDEDIR}>")
  target_compile_features(${name} PUBLIC cxx_std_20)
  if(L_TRANSLATION_DOMAIN)
    target_compile_definitions(${name} PRIVATE TRANSLATION_DOMAIN="${L_TRANSLATION_DOMAIN}")
  endif()
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  if(L_PRECOMPILED)
    # A layer of many sources gets a precompiled header of its own: the Qt
    # and standard headers most of them include (the widget ones where the
    # layer links Qt's widgets). Its own macros keep it valid for clang too.
    set(_headers ${TRAVIK_PCH_HEADERS})
    if("Qt6::Widgets" IN_LIST L_PUBLIC OR "Qt6::Widgets" IN_LIST L_PRIVATE)
      list(APPEND _headers ${TRAVIK_PCH_WIDGET_HEADERS})
    endif()
    target_precompile_headers(${name} PRIVATE ${_headers})
  endif()
  set_property(GLOBAL APPEND PROPERTY TRAVIK_PLATFORM_LAYERS ${name})
  travik_install_library(${name})
  travik_install_headers("${CMAKE_CURRENT_SOURCE_DIR}" "${TRAVIK_PLATFORM_INSTALL_INCLUDEDIR}/${name}")
  install(FILES "${PROJECT_BINARY_DIR}/platform/${name}/${name}_export.h"
    DESTINATION "${TRAVIK_PLATFORM_INSTALL_INCLUDEDIR}/${name}")
endfunction()
