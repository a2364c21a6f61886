# Shared compile settings for every target of the project.
function(qrt_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(QRT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_DISABLE_DEPRECATED_UP_TO=0x060000)
endfunction()

# Unity builds: a library's sources are compiled in batches, each batch one
# translation unit, so the headers they share are read once a batch. A batch
# holds sources of one folder only, taken in name order, so a file added to a
# folder moves the batches of that folder alone. Names local to a file
# (anonymous namespace, static) are shared within its batch: a source whose
# local names clash with a neighbour's is listed APART and compiled on its
# own. -DQRT_UNITY=OFF compiles every source on its own.
#
# The batch files include their sources by paths relative to themselves, so a
# checkout elsewhere compiles the same text and ccache (base_dir the checkout)
# finds what another checkout compiled.
option(QRT_UNITY "Compile the libraries' sources in batches" ON)
set(QRT_UNITY_BATCH 6 CACHE STRING "Sources per batch of a unity build")

#   qrt_unity(<target> [BATCH <n>] [APART <sources...>])
# APART names sources relative to the calling folder; names of other targets'
# sources are ignored.
function(qrt_unity target)
  cmake_parse_arguments(ARG "" "BATCH" "APART" ${ARGN})
  if(NOT QRT_UNITY)
    return()
  endif()
  set(batch ${QRT_UNITY_BATCH})
  if(ARG_BATCH)
    set(batch ${ARG_BATCH})
  endif()
  set(apart)
  foreach(src ${ARG_APART})
    get_filename_component(src ${src} ABSOLUTE)
    list(APPEND apart ${src})
  endforeach()

  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(folders)
  foreach(src ${sources})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT abs MATCHES "\\.cpp$" OR abs IN_LIST apart)
      continue()
    endif()
    get_filename_component(folder ${abs} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    list(APPEND folders ${key})
    list(APPEND files_${key} ${abs})
    set(dir_${key} ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)

  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(batch_files)
  foreach(key ${folders})
    set(files ${files_${key}})
    list(SORT files)
    file(RELATIVE_PATH name ${source_dir} ${dir_${key}})
    string(MAKE_C_IDENTIFIER "${name}" name)
    if(name STREQUAL "")
      set(name top)
    endif()
    list(GET files -1 last)
    set(index 0)
    set(count 0)
    set(content "")
    foreach(src ${files})
      # The batch compiles the source; the target keeps it for AUTOMOC and IDEs.
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      file(RELATIVE_PATH rel ${out_dir} ${src})
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR count "${count} + 1")
      if(count EQUAL batch OR src STREQUAL last)
        set(batch_file ${out_dir}/${name}_${index}.cpp)
        file(CONFIGURE OUTPUT ${batch_file} CONTENT "${content}" @ONLY)
        list(APPEND batch_files ${batch_file})
        math(EXPR index "${index} + 1")
        set(count 0)
        set(content "")
      endif()
    endforeach()
  endforeach()
  target_sources(${target} PRIVATE ${batch_files})
  # A class of a source that holds a type of its file's anonymous namespace is
  # no hazard when the source is not a header, as in a batch it seems to be.
  set_source_files_properties(${batch_files} TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# GoogleTest executables of the calling folder: <NAME> of its *.cpp; when the
# suite's label is not db, <NAME>_db of the DB_FILES, so that `ctest -L db`
# and `-L unit` keep apart; and <NAME>_<file> of each of APART, a file that
# must not share a program with the others (global names of its own, an
# executable called by name). Every test runs in a process of its own
# (gtest_discover_tests), so sharing a program shares no state between tests.
#   qrt_test_suite(NAME <prefix> LIBS <libs...> [LABELS <labels...>]
#                  [DB_FILES <file base names that need the database>]
#                  [APART <file base names>] [DB_DEPENDS <targets the database tests run>]
#                  [PCH <Qt headers of the precompiled header (default <QtCore>)>])
function(qrt_test_suite)
  cmake_parse_arguments(ARG "" "NAME" "LIBS;LABELS;DB_FILES;APART;DB_DEPENDS;PCH" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  set(main_sources)
  set(db_sources)
  set(apart_sources)
  foreach(src ${sources})
    get_filename_component(base ${src} NAME_WE)
    if(base IN_LIST ARG_APART)
      list(APPEND apart_sources ${src})
    elseif((base IN_LIST ARG_DB_FILES) AND NOT "db" IN_LIST labels)
      list(APPEND db_sources ${src})
    else()
      list(APPEND main_sources ${src})
    endif()
  endforeach()
  # The suite's first program builds the precompiled header, the others load it.
  list(LENGTH sources count)
  set(pch_owner "")
  if(count GREATER_EQUAL QRT_TEST_PCH_MIN)
    set(pch_owner ON)
  endif()
  set(pch_headers ${ARG_PCH})
  if(NOT pch_headers)
    set(pch_headers <QtCore>)
  endif()
  if(main_sources)
    set(depends)
    if("db" IN_LIST labels)
      set(depends ${ARG_DB_DEPENDS})
    endif()
    _qrt_test_executable(${ARG_NAME} "${main_sources}" "${labels}" "${ARG_LIBS}" "${depends}"
      pch_owner "${pch_headers}")
  endif()
  if(db_sources)
    _qrt_test_executable(${ARG_NAME}_db "${db_sources}" "db" "${ARG_LIBS}" "${ARG_DB_DEPENDS}"
      pch_owner "${pch_headers}")
  endif()
  foreach(src ${apart_sources})
    get_filename_component(base ${src} NAME_WE)
    if((base IN_LIST ARG_DB_FILES) OR "db" IN_LIST labels)
      _qrt_test_executable(${ARG_NAME}_${base} "${src}" "db" "${ARG_LIBS}" "${ARG_DB_DEPENDS}"
        pch_owner "${pch_headers}")
    else()
      _qrt_test_executable(${ARG_NAME}_${base} "${src}" "${labels}" "${ARG_LIBS}" ""
        pch_owner "${pch_headers}")
    endif()
  endforeach()
endfunction()

# Test programs and benchmarks include Qt and their framework's headers in
# every source. clang builds such a precompiled header in seconds and loads it
# for a fraction of what parsing the headers costs; with g++ the header is
# hundreds of megabytes and loading it costs what it saves, so only clang
# builds use one. A suite of fewer sources than this compiles without.
set(QRT_TEST_PCH_MIN 4 CACHE STRING "Sources a test suite needs to get a precompiled header")

#   qrt_program_pch(<target> <owner variable> <headers...>)
# The first program of a group (owner variable ON) builds the header; the rest
# of the group, compiled with the same options, reuse it (the variable then
# names the owner).
function(qrt_program_pch target owner_var)
  set(owner ${${owner_var}})
  if(NOT owner OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  if(owner STREQUAL "ON")
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set(${owner_var} ${target} PARENT_SCOPE)
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

function(_qrt_test_executable exe sources labels libs depends pch_var pch_headers)
  add_executable(${exe} ${sources})
  qrt_target_defaults(${exe})
  # The tests' own code is compiled unoptimised, in about half the time; the
  # code under test is the libraries', compiled as the programs have it.
  target_compile_options(${exe} PRIVATE -O0)
  # Each test program links the whole client; its copy of the libraries' debug
  # information made every program ~190 MB. Symbols stay for backtraces.
  target_link_options(${exe} PRIVATE LINKER:--strip-debug)
  target_link_libraries(${exe} PRIVATE ${libs} GTest::gtest GTest::gmock qrt_testmain)
  qrt_program_pch(${exe} ${pch_var} ${pch_headers} <gtest/gtest.h> <gmock/gmock.h>)
  set(${pch_var} ${${pch_var}} PARENT_SCOPE)
  if(depends)
    add_dependencies(${exe} ${depends})
  endif()
  # Tests run from the build root, where the compiler ran: __FILE__ may be
  # relative to it (ccache's base_dir rewrites source paths).
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
