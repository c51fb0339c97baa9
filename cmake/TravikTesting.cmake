include(${CMAKE_CURRENT_LIST_DIR}/TravikSubdirs.cmake)

# travik_add_test(<name> SOURCES <files...> [LIBS <targets...>] [DBUS] [TIMEOUT <s>])
#
# One QtTest executable registered with CTest. Every test runs offscreen with
# its own HOME and XDG folders below the build tree, so no test reads or writes
# the real user's files. DBUS runs the test on a private session bus.
function(travik_add_test name)
  cmake_parse_arguments(T "DBUS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE travik_test_support Qt6::Test ${T_LIBS})
  target_precompile_headers(${name} REUSE_FROM travik_test_pch)
  # A test includes its own moc output, which leaves the generated
  # mocs_compilation.cpp empty: loading the precompiled header would cost
  # it twenty times its compile time.
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set(_home "${CMAKE_BINARY_DIR}/testhome/${name}")
  if(T_DBUS)
    find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
    add_test(NAME ${name} COMMAND ${DBUS_RUN_SESSION} -- $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(TRAVIK_ASAN OR TRAVIK_FUZZ)
    # The sanitizers make a program two to three times slower, and several
    # of them on few cores contend for memory as well: a test run beside
    # seven others on two cores took twelve times its time alone. The
    # time-out still catches a hang.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 5")
  endif()
  set(_environment "QT_QPA_PLATFORM=offscreen;HOME=${_home};XDG_CONFIG_HOME=${_home}/config;XDG_DATA_HOME=${_home}/data;XDG_CACHE_HOME=${_home}/cache;XDG_STATE_HOME=${_home}/state;TRAVIK_TEST_HOME=${_home};LC_ALL=C.UTF-8")
  if(TRAVIK_ASAN OR TRAVIK_FUZZ)
    # Leaks inside third-party media libraries are not the library's; its own
    # are still reported.
    list(APPEND _environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${_environment}")
  file(MAKE_DIRECTORY "${_home}")
endfunction()

# travik_test_checks_enums(<name>)
#
# Compiles a test with the enum sanitizer: loading a value that is no value
# of its enumeration's type ends the test with a report.
function(travik_test_checks_enums name)
  target_compile_options(${name} PRIVATE -fsanitize=enum -fno-sanitize-recover=enum)
  target_link_options(${name} PRIVATE -fsanitize=enum)
endfunction()
