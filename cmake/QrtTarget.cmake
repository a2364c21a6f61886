# Shared compile settings for every target of the project.
function(qrt_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(QRT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_DISABLE_DEPRECATED_UP_TO=0x060000)
endfunction()

# GoogleTest executables, one per *.cpp in the calling folder, named
# <NAME>_<file>, so a suite that does not build stops only itself.
#   qrt_test_suite(NAME <prefix> LIBS <libs...> [LABELS <labels...>]
#                  [DB_FILES <file base names that need the database>])
function(qrt_test_suite)
  cmake_parse_arguments(ARG "" "NAME" "LIBS;LABELS;DB_FILES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  foreach(src ${sources})
    get_filename_component(base ${src} NAME_WE)
    set(exe ${ARG_NAME}_${base})
    add_executable(${exe} ${src})
    qrt_target_defaults(${exe})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock qrt_testmain)
    set(exe_labels ${labels})
    if(base IN_LIST ARG_DB_FILES)
      set(exe_labels db)
    endif()
    # Tests run from the build root, where the compiler ran: __FILE__ may be
    # relative to it (ccache's base_dir rewrites source paths).
    gtest_discover_tests(${exe}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${exe_labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
