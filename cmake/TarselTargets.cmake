# Helpers that keep the layering honest.

# Headers that the toolkit-free core must never include; the poison folder shadows them so that a
# wrong include is a compile error in core code (Qt headers are simply not on the core's path).
set(TARSEL_POISON_DIR ${CMAKE_CURRENT_LIST_DIR}/poison)

# tarsel_layer_root(NAME SCOPE [BASE])
# Gives the library in the current source folder an include root of its own that holds only that
# folder, so `#include "config/x.h"` resolves for the library and for what links it, and for
# nothing else: a library sees the headers of what it declares it depends on, and an include of a
# folder above it is a compile error. Includes name the folder from BASE (default src/).
function(tarsel_layer_root name scope)
  set(base ${PROJECT_SOURCE_DIR}/src)
  if(ARGC GREATER 2)
    set(base ${ARGV2})
  endif()
  file(RELATIVE_PATH folder ${base} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(IS_SYMLINK ${root}/${folder})
    file(READ_SYMLINK ${root}/${folder} target)
    if(NOT target STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      file(REMOVE ${root}/${folder})
    endif()
  endif()
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${name} ${scope} ${root})
endfunction()

# tarsel_core_library(NAME SOURCES ... [DEPS ...])
# A core library: standard library only, may depend on other core libraries and Threads.
function(tarsel_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tarsel_layer_root(${name} PUBLIC)
  target_include_directories(${name} BEFORE PRIVATE ${TARSEL_POISON_DIR})
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT dep MATCHES "^tarsel_core_" AND NOT dep STREQUAL "Threads::Threads")
      message(FATAL_ERROR "core library ${name} may not link ${dep}")
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tarsel_adapter_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# An adapter library: its headers are included by their folder from adapters/
# (`#include "qt/tray/qt_tray.h"`), and it sees only the headers of what it declares in DEPS and
# PRIVATE_DEPS, so that an include of an adapter folder above it is a compile error too.
function(tarsel_adapter_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tarsel_layer_root(${name} PUBLIC ${PROJECT_SOURCE_DIR}/adapters)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tarsel_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [PROPERTIES ...])
# A GoogleTest executable kept out of the program folder, its cases registered with CTest; further
# test properties (a fixture, a longer time-out) override the defaults.
function(tarsel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TARSEL_PROGRAM_DIR="${TARSEL_PROGRAM_DIR}/"
    TARSEL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data/")
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  if("threads" IN_LIST labels)
    set_property(GLOBAL APPEND PROPERTY TARSEL_THREAD_TEST_TARGETS ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()

# Every library target links, directly or through others (generator expressions are skipped).
function(tarsel_linked_targets target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      if(NOT link MATCHES "^\\$<" AND TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# tarsel_forbid_links(TARGET MATCHING regex WHY text)
# Fails the configuration when TARGET links a library whose name matches regex. Checked once every
# target of the project is known.
function(tarsel_forbid_links target)
  cmake_parse_arguments(ARG "" "MATCHING;WHY" "" ${ARGN})
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
      CALL tarsel_check_forbidden_links [[${target}]] [[${ARG_MATCHING}]] [[${ARG_WHY}]])")
endfunction()

function(tarsel_check_forbidden_links target regex why)
  tarsel_linked_targets(${target} linked)
  set(forbidden "")
  foreach(library IN LISTS linked)
    if(library MATCHES "${regex}")
      list(APPEND forbidden ${library})
    endif()
  endforeach()
  if(forbidden)
    list(JOIN forbidden ", " forbidden_text)
    message(FATAL_ERROR "${target} links ${forbidden_text}: ${why}")
  endif()
endfunction()
