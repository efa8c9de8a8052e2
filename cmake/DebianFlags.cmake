# SORTBENCH_DEBIAN_FLAGS: every target is built with the flags of Debian's own
# package builds, as dpkg-buildflags gives them with every hardening feature
# on: the stack protector, fortified C library calls, format checks,
# relocations read-only and bound at start, and build paths mapped to ".".
# The optimisation level stays the project's (CMake's Release flags), under
# which the routines are measured; Debian's -O2 is left out.
option(SORTBENCH_DEBIAN_FLAGS "Build with Debian's compiler and linker flags (dpkg-buildflags)" OFF)
set(SORTBENCH_DEBIAN_COMPILE_FLAGS "")
set(SORTBENCH_DEBIAN_LINK_FLAGS "")
if(SORTBENCH_DEBIAN_FLAGS)
  find_program(SORTBENCH_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              DEB_CXXFLAGS_MAINT_STRIP=-O2 ${SORTBENCH_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL LDFLAGS)
      list(APPEND SORTBENCH_DEBIAN_LINK_FLAGS ${flags})
    else()
      list(APPEND SORTBENCH_DEBIAN_COMPILE_FLAGS ${flags})
    endif()
  endforeach()
  message(STATUS "Debian's flags: ${SORTBENCH_DEBIAN_COMPILE_FLAGS}; ${SORTBENCH_DEBIAN_LINK_FLAGS}")
endif()
