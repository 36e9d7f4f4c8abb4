# The core's modules: one static library per folder of src/, each linking only
# the modules below it. A module sees its own headers and those of the
# modules it links, nothing else: every module publishes an include folder
# holding a single link, <module> -> src/<module>, so `#include "x/y.h"`
# resolves only when module x is a dependency, and an include that runs up
# the layers fails to compile.
#
#   tessary_module(guard SOURCES path_guard.cpp ... DEPS wire posix
#                  PUBLIC_LIBS Threads::Threads PRIVATE_LIBS PkgConfig::GCRYPT)
#
# defines tessary_guard (alias tessary::guard). tessary_module_variant(guard
# tsan -fsanitize=thread) builds the module again, with everything below it,
# under extra compile options (tessary_guard_tsan), from the same lists.

function(tessary_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(sources)
  foreach(source IN LISTS M_SOURCES)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  endforeach()
  tessary_include_root(${name})
  set_property(GLOBAL PROPERTY TESSARY_MODULE_${name}_SOURCES ${sources})
  set_property(GLOBAL PROPERTY TESSARY_MODULE_${name}_DEPS ${M_DEPS})
  set_property(GLOBAL PROPERTY TESSARY_MODULE_${name}_PUBLIC_LIBS ${M_PUBLIC_LIBS})
  set_property(GLOBAL PROPERTY TESSARY_MODULE_${name}_PRIVATE_LIBS ${M_PRIVATE_LIBS})
  _tessary_module_target(${name} "" "")
endfunction()

# Makes ${CMAKE_BINARY_DIR}/include/<name>/<name>, a link to the current
# source folder: the include root that publishes only this folder's headers.
function(tessary_include_root name)
  set(include_root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${name} SYMBOLIC)
endfunction()

function(tessary_module_variant name suffix)
  _tessary_module_target(${name} _${suffix} "${ARGN}")
endfunction()

function(_tessary_module_target name suffix options)
  set(target tessary_${name}${suffix})
  if(TARGET ${target})
    return()
  endif()
  get_property(sources GLOBAL PROPERTY TESSARY_MODULE_${name}_SOURCES)
  get_property(deps GLOBAL PROPERTY TESSARY_MODULE_${name}_DEPS)
  get_property(public_libs GLOBAL PROPERTY TESSARY_MODULE_${name}_PUBLIC_LIBS)
  get_property(private_libs GLOBAL PROPERTY TESSARY_MODULE_${name}_PRIVATE_LIBS)

  add_library(${target} STATIC ${sources})
  add_library(tessary::${name}${suffix} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/include/${name})
  set(dep_targets)
  foreach(dep IN LISTS deps)
    _tessary_module_target(${dep} "${suffix}" "${options}")
    list(APPEND dep_targets tessary::${dep}${suffix})
  endforeach()
  target_link_libraries(${target} PUBLIC ${dep_targets} ${public_libs} PRIVATE ${private_libs})
  if(TARGET tessary::warnings)
    target_link_libraries(${target} PRIVATE tessary::warnings)
  endif()
  if(options)
    target_compile_options(${target} PUBLIC ${options})
    target_link_options(${target} PUBLIC ${options})
  endif()
endfunction()
