# Compile time: ccache settings for precompiled headers, the optional
# CPU-time log of every compile (tools/build-report), and the precompiled
# headers of the libraries and test binaries.

# Measured with tools/compile-cpu on GCC 12 (a shared 8-core machine): a
# precompiled header of the Qt Widgets, GoogleTest and Qt Test headers is
# 100 to 270 MB, and loading it costs a compile as much CPU (most of it in
# the kernel, mapping the file) as parsing the headers saved, or more; so
# it stays off unless asked for.
option(ORDERDESK_PCH "Precompile the headers most sources include" OFF)
# Test sources compile with a third less CPU without the optimiser; the code
# they test keeps the build type's optimisation, so the suite runs about as
# fast either way.
option(ORDERDESK_OPTIMIZE_TESTS "Compile the test sources with the build type's optimisation" OFF)
# Debug information of the default build (RelWithDebInfo): line tables only
# (-g1), which is what a backtrace, a sanitizer's report and a profile need.
# Measured on GCC 12, the variables and types of full debug information cost
# an optimised unity batch a fifth more CPU and five times the object, which
# every link then reads. A build to step through in a debugger sets
# ORDERDESK_FULL_DEBUG_INFO (or uses the Debug build type).
option(ORDERDESK_FULL_DEBUG_INFO "Full debug information (-g) in RelWithDebInfo builds" OFF)
# The checked build (ORDERDESK_SANITIZE) sets its own level.
if(NOT ORDERDESK_FULL_DEBUG_INFO AND NOT ORDERDESK_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()
option(ORDERDESK_COMPILE_CPU_LOG
       "Note the CPU time of every compile in <build>/.compile_cpu.log (read by tools/build-report)" OFF)

# ccache takes a compile that uses a precompiled header only when the
# header's macros, time macros and fresh time stamps (the .gch is new at
# every clean build) do not count against it; GCC names the .gch in the
# preprocessed output with -fpch-preprocess. Sloppiness from ccache's own
# configuration is kept.
set(OD_CCACHE_SLOPPINESS pch_defines time_macros include_file_mtime include_file_ctime)
set(OD_USES_CCACHE OFF)

# A checkout at another place (a second worktree, a CI clone) compiles from
# the same cache entries: ccache's base_dir is the folder both the sources and
# the build are below, so it takes the paths of a compile command relative to
# the build folder; -ffile-prefix-map writes that folder as "." into the
# debug information and __FILE__, which also keeps ccache from counting the
# build folder's place in (hash_dir). No compile definition holds a path of
# the checkout either (od_test_paths, Qt Test's below), and the unity batches
# include their sources by relative path (od_unity_batches).
set(OD_CHECKOUT_TOP ${CMAKE_SOURCE_DIR})
while(NOT OD_CHECKOUT_TOP STREQUAL "/")
  cmake_path(IS_PREFIX OD_CHECKOUT_TOP ${CMAKE_BINARY_DIR} NORMALIZE below)
  if(below)
    break()
  endif()
  cmake_path(GET OD_CHECKOUT_TOP PARENT_PATH OD_CHECKOUT_TOP)
endwhile()

function(od_wrap_launcher var)
  if(NOT ${var})
    set(list)
  else()
    set(list ${${var}})
  endif()
  set(out)
  foreach(item IN LISTS list)
    get_filename_component(name "${item}" NAME)
    if(name STREQUAL "ccache")
      set(settings)
      # A base_dir of / would take the system headers relative too.
      if(NOT OD_CHECKOUT_TOP STREQUAL "/")
        list(APPEND settings CCACHE_BASEDIR=${OD_CHECKOUT_TOP})
      endif()
      if(ORDERDESK_PCH)
        set(sloppiness ${OD_CCACHE_SLOPPINESS})
        execute_process(COMMAND ${item} --get-config sloppiness
                        OUTPUT_VARIABLE own ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(own)
          string(REPLACE "," ";" own "${own}")
          list(APPEND sloppiness ${own})
          list(REMOVE_DUPLICATES sloppiness)
        endif()
        list(JOIN sloppiness "," sloppiness)
        list(APPEND settings CCACHE_SLOPPINESS=${sloppiness})
      endif()
      if(settings)
        find_program(OD_ENV_PROGRAM env REQUIRED)
        list(APPEND out ${OD_ENV_PROGRAM} ${settings})
      endif()
      list(APPEND out ${item})
      set(OD_USES_CCACHE ON PARENT_SCOPE)
    elseif(NOT name STREQUAL "compile-cpu")
      list(APPEND out ${item})
    endif()
  endforeach()
  if(ORDERDESK_COMPILE_CPU_LOG)
    list(PREPEND out ${CMAKE_SOURCE_DIR}/tools/compile-cpu)
  endif()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

od_wrap_launcher(CMAKE_C_COMPILER_LAUNCHER)
od_wrap_launcher(CMAKE_CXX_COMPILER_LAUNCHER)
if(OD_USES_CCACHE AND ORDERDESK_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()
if(OD_USES_CCACHE AND NOT OD_CHECKOUT_TOP STREQUAL "/" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffile-prefix-map=${OD_CHECKOUT_TOP}=.)
endif()

# The Qt headers most sources of the Qt libraries include: compiled once
# for foundation_text, used as they are by every library and program whose flags
# agree (od_reuse_library_pch).
set(OD_QT_PCH_HEADERS
    <QString> <QStringList> <QByteArray> <QList> <QVector> <QHash> <QSet>
    <QDir> <QFile> <QFileInfo> <QDate> <QDateTime> <QRegularExpression>
    <QTimer> <QPointer> <QUrl> <QCoreApplication>
    <QApplication> <QWidget> <QDialog> <QPushButton> <QLabel> <QLineEdit>
    <QPlainTextEdit> <QComboBox> <QCheckBox> <QRadioButton> <QButtonGroup>
    <QGroupBox> <QTabWidget> <QTableView> <QHeaderView> <QMenu> <QFileDialog>
    <QVBoxLayout> <QHBoxLayout> <QGridLayout>
    <QKeyEvent> <QCloseEvent> <QShowEvent>
    <functional> <memory> <string> <vector> <map> <algorithm>)

# What the test sources of the Qt test binaries share on top of that:
# GoogleTest, Qt Test, the test main's folder and the foundation's test
# helpers with the foundation headers nearly every test includes.
set(OD_QT_TEST_PCH_HEADERS
    ${OD_QT_PCH_HEADERS}
    <gtest/gtest.h> <QTest> <QProcess> <QStandardPaths> <QElapsedTimer>
    ${CMAKE_SOURCE_DIR}/testsupport/TestHome.h
    ${CMAKE_SOURCE_DIR}/foundation/tests/FoundationTestSupport.h
    ${CMAKE_SOURCE_DIR}/foundation/text/xCodePage.h
    ${CMAKE_SOURCE_DIR}/foundation/text/xClock.h
    ${CMAKE_SOURCE_DIR}/foundation/settings/xSettings.h
    ${CMAKE_SOURCE_DIR}/foundation/settings/xIniFile.h
    ${CMAKE_SOURCE_DIR}/foundation/widgets/xEdit.h
    ${CMAKE_SOURCE_DIR}/foundation/shell/xHandOff.h)

# The test binaries without Qt: GoogleTest and the standard library,
# compiled once for the test main (od_testsupport).
set(OD_PLAIN_TEST_PCH_HEADERS
    <gtest/gtest.h> <functional> <memory> <string> <vector> <map>
    <algorithm> <fstream> <sstream> <thread> <cstdio> <cstdlib> <cstring>
    ${CMAKE_SOURCE_DIR}/testsupport/TestHome.h)

# Unity builds: the sources of a target are compiled in batches, one
# compiler run per batch, so the Qt, GoogleTest and foundation headers that
# nearly every source includes are parsed once per batch instead of once per
# source. Names a source keeps to itself (anonymous namespaces, static
# functions) must therefore differ from those of the other sources of its
# target. A change to one source recompiles its whole batch.
#
# A batch is filled by size, not by count, and a source larger than the
# limit compiles alone. Fewer, fuller batches cost the whole build less;
# smaller ones cost a changed source less. Measured on GCC 12 with the
# headers of a batch compiled alone, the headers are two thirds of what a
# batch of 32,000 bytes costs, in a library (optimised) and in a test binary
# (not optimised, where the test support headers bring in the screens): a
# batch of the libraries and programs holds at most ORDERDESK_UNITY_BYTES,
# one of a test binary ORDERDESK_UNITY_TEST_BYTES (its own code, compiled
# without the optimiser, costs less).
option(ORDERDESK_UNITY "Compile the sources of each target in batches (unity build)" ON)
set(ORDERDESK_UNITY_BYTES 64000 CACHE STRING "Most bytes of source in one unity batch (ORDERDESK_UNITY)")
set(ORDERDESK_UNITY_TEST_BYTES 96000 CACHE STRING "Most bytes of source in one unity batch of a test binary")
if(ORDERDESK_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  # GCC takes every source of a batch for a header and warns of each class
  # whose base or member lives in that source's anonymous namespace (the
  # fixtures of the tests); that is only a fault in a real header.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# Puts the C++ sources of target t into batches of at most
# ORDERDESK_UNITY_BYTES (its OD_UNITY_BYTES when set): the largest source first, each into the first
# batch it still fits in, so there are few batches and each is nearly full.
#
# The batch files are written here rather than by CMake's UNITY_BUILD, whose
# files include their sources by absolute path: ccache hashes a compiled file
# whole in its direct mode, so a checkout at another place (a CI clone, a
# worktree) would miss it there and run the preprocessor over every batch to
# find it. These include their sources relative to the batch file's folder,
# which is the same wherever the checkout is.
function(od_unity_batches t)
  get_target_property(unity ${t} UNITY_BUILD)
  get_target_property(type ${t} TYPE)
  if(NOT unity OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  get_target_property(limit ${t} OD_UNITY_BYTES)
  if(NOT limit)
    set(limit ${ORDERDESK_UNITY_BYTES})
  endif()
  get_target_property(sources ${t} SOURCES)
  get_target_property(dir ${t} SOURCE_DIR)
  get_target_property(bin ${t} BINARY_DIR)
  set(sized)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.(cpp|cxx|cc)$")
      continue()
    endif()
    # Relative to the target's folder, not to the folder calling this.
    set(path ${src})
    if(NOT IS_ABSOLUTE ${path})
      set(path ${dir}/${src})
    endif()
    get_source_file_property(skip ${path} TARGET_DIRECTORY ${t} SKIP_UNITY_BUILD_INCLUSION)
    if(skip OR NOT EXISTS ${path})
      continue()
    endif()
    file(SIZE ${path} size)
    list(APPEND sized "${size}|${path}")
  endforeach()
  list(SORT sized COMPARE NATURAL ORDER DESCENDING)
  set(fill)
  foreach(entry IN LISTS sized)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 size)
    list(GET parts 1 path)
    set(batch -1)
    set(i 0)
    foreach(bytes IN LISTS fill)
      math(EXPR after "${bytes} + ${size}")
      if(NOT after GREATER limit)
        set(batch ${i})
        list(REMOVE_AT fill ${i})
        list(INSERT fill ${i} ${after})
        break()
      endif()
      math(EXPR i "${i} + 1")
    endforeach()
    if(batch EQUAL -1)
      list(LENGTH fill batch)
      list(APPEND fill ${size})
    endif()
    list(APPEND batch_${batch} ${path})
  endforeach()

  set(folder ${bin}/CMakeFiles/${t}.dir/Unity)
  list(LENGTH fill count)
  set(i 0)
  while(i LESS count)
    set(text "/* generated by cmake/CompileSpeed.cmake: batch ${i} of ${t} */\n")
    foreach(path IN LISTS batch_${i})
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${folder} OUTPUT_VARIABLE relative)
      string(APPEND text "\n#include \"${relative}\"\n")
    endforeach()
    set(file ${folder}/unity_b${i}_cxx.cxx)
    # Written only when it changes, so a new configure compiles no batch
    # again by itself.
    set(old "")
    if(EXISTS ${file})
      file(READ ${file} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${file} "${text}")
    endif()
    # The batch compiles its sources; they stay in the target for moc and
    # for the editors. A source two targets of one folder share is in a
    # batch of each (the property holds for the folder), also where it is
    # the only source of its batch.
    set_source_files_properties(${batch_${i}} TARGET_DIRECTORY ${t} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${t} PRIVATE ${file})
    math(EXPR i "${i} + 1")
  endwhile()
  set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
endfunction()

# Called once the folders are added: batches for every target of dir and the
# folders below it.
function(od_unity_batches_below dir)
  if(NOT ORDERDESK_UNITY)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    od_unity_batches(${t})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    od_unity_batches_below(${d})
  endforeach()
endfunction()

# moc's outputs kept in the compiler cache (tools/moc-cache), set on every
# target below dir: a fresh clone would otherwise run moc over every header
# with Q_OBJECT again, at over a second of CPU each, while ccache already
# holds every object. Only where ccache is used and the checkout's paths can
# be taken relative.
option(ORDERDESK_MOC_CACHE "Keep moc's outputs in the compiler cache" ON)
function(od_moc_cache_below dir)
  if(NOT ORDERDESK_MOC_CACHE OR NOT OD_USES_CCACHE OR OD_CHECKOUT_TOP STREQUAL "/" OR NOT TARGET Qt6::moc)
    return()
  endif()
  # The system's python3 without site packages: it starts in a tenth of a second.
  find_program(OD_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(OD_CCACHE ccache)
  if(NOT OD_PYTHON3 OR NOT OD_CCACHE)
    return()
  endif()
  get_target_property(moc Qt6::moc LOCATION)
  set(shim ${CMAKE_BINARY_DIR}/moc-cache.sh)
  file(CONFIGURE OUTPUT ${shim}
       CONTENT "#!/bin/sh\nexec ${OD_PYTHON3} -S ${CMAKE_SOURCE_DIR}/tools/moc-cache ${moc} ${OD_CHECKOUT_TOP} ${OD_CCACHE} \"$@\"\n")
  file(CHMOD ${shim} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  od_moc_cache_targets(${dir} ${shim})
endfunction()
function(od_moc_cache_targets dir shim)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE ${shim})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    od_moc_cache_targets(${d} ${shim})
  endforeach()
endfunction()

# Called by od_add_test for each test binary.
function(od_test_settings name qt)
  set_target_properties(${name} PROPERTIES OD_UNITY_BYTES ${ORDERDESK_UNITY_TEST_BYTES})
  if(NOT ORDERDESK_OPTIMIZE_TESTS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(NOT ORDERDESK_PCH)
    return()
  endif()
  if(qt)
    # Qt Test's macros name each binary's own source and build folder, so
    # every Qt test binary compiles its own header.
    target_precompile_headers(${name} PRIVATE ${OD_QT_TEST_PCH_HEADERS})
  else()
    target_precompile_headers(${name} REUSE_FROM od_testsupport)
  endif()
endfunction()

# The foundation's libraries and the libraries and programs over them use
# the precompiled header of its lowest library.
function(od_reuse_library_pch)
  if(NOT ORDERDESK_PCH)
    return()
  endif()
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      target_precompile_headers(${t} REUSE_FROM foundation_text)
    endif()
  endforeach()
endfunction()
