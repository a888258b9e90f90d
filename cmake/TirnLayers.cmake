# The layers (engine < core < platform < app, and inside the application
# runtime < services < screens < home < its composition root) are held by
# the include paths: no target sees the project root. Each target gets
# include roots in the build tree that hold only the source folders it may
# see, as symbolic links, so "engine/...", "core/...", "platform/...",
# "app/..." includes keep their spelling and new files need no edit here,
# while a header of a layer above is simply not found.

set(TIRN_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# tirn_include_root(<name> <folder>...): makes the root <name> holding the
# given source folders (paths relative to the project root, kept as they
# are below the root) and returns its path in TIRN_ROOT_<name>.
function(tirn_include_root name)
  set(root ${TIRN_INCLUDE_ROOTS}/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "Include root ${name}: no folder ${folder}")
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC RESULT status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Include root ${name}: cannot link ${folder}: ${status}")
    endif()
  endforeach()
  set(TIRN_ROOT_${name} ${root} PARENT_SCOPE)
endfunction()

# The layers' own roots.
tirn_include_root(engine engine)
tirn_include_root(core core)
# What the layers above the core see of it: the C interface, as "tirn_core.h"
# (through core/include) or as "core/include/tirn_core.h".
tirn_include_root(core_interface core/include)
set(TIRN_CORE_INTERFACE_DIRS ${PROJECT_SOURCE_DIR}/core/include ${TIRN_ROOT_core_interface})
tirn_include_root(platform platform)
# The application's layers, lowest first: each sees its own folder here and
# gets those below it from the libraries it links. The composition root
# (app/tirn_app.*, main.cc) sees the whole application.
set(TIRN_APP_LAYERS runtime services screens home)
foreach(layer ${TIRN_APP_LAYERS})
  tirn_include_root(app_${layer} app/${layer})
endforeach()
tirn_include_root(app app)
tirn_include_root(bench bench)
# Tests of a layer see that layer's test helpers and those below it.
tirn_include_root(tests_engine tests/engine)
tirn_include_root(tests_core tests/core tests/engine)
tirn_include_root(tests_platform tests/platform)
set(below tests/platform)
foreach(layer ${TIRN_APP_LAYERS})
  list(PREPEND below tests/app/${layer})
  tirn_include_root(tests_app_${layer} ${below})
endforeach()
unset(below)
tirn_include_root(tests_app tests/app tests/platform)

# tirn_check_layer(<layer> INCLUDES <dirs> LIBRARIES <imported targets>
#                  REFUSES <header>... ACCEPTS <header>...)
# Asks the compiler, at configure time, whether each header is visible with
# exactly the include path the layer's code gets; a refused header that is
# visible, or an accepted one that is not, fails the configure. This keeps a
# later edit of the include paths from quietly opening a layer to the ones
# above it. Results are cached per path and header.
function(tirn_check_layer layer)
  cmake_parse_arguments(CHECK "" "" "INCLUDES;LIBRARIES;REFUSES;ACCEPTS" ${ARGN})
  set(work ${CMAKE_BINARY_DIR}/layer-checks/${layer})
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  foreach(kind REFUSES ACCEPTS)
    foreach(header ${CHECK_${kind}})
      string(SHA1 key "${CHECK_INCLUDES};${CHECK_LIBRARIES};${header}")
      set(var TIRN_LAYER_VISIBLE_${key})
      if(NOT DEFINED ${var})
        string(MAKE_C_IDENTIFIER "${header}" stem)
        set(source ${work}/${stem}.cc)
        if(header MATCHES "^<")
          set(spelled "${header}")
        else()
          set(spelled "\"${header}\"")
        endif()
        file(WRITE ${source}
          "#if !__has_include(${spelled})\n#error not visible\n#endif\nint tirn_layer_check;\n")
        try_compile(visible ${work}/${stem} SOURCES ${source}
          CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${CHECK_INCLUDES}"
          LINK_LIBRARIES ${CHECK_LIBRARIES}
          CXX_STANDARD 20)
        set(${var} ${visible} CACHE INTERNAL "")
      endif()
      if(kind STREQUAL "REFUSES" AND ${var})
        message(FATAL_ERROR "The ${layer} layer sees ${header}, which it must not include")
      elseif(kind STREQUAL "ACCEPTS" AND NOT ${var})
        message(FATAL_ERROR "The ${layer} layer does not see ${header}, which it needs")
      endif()
    endforeach()
  endforeach()
endfunction()

# tirn_check_target(<target> REFUSES <header>... ACCEPTS <header>...): the
# check above, on the include path <target>'s own sources get (its include
# directories and those its libraries pass on). Call it once the target's
# include directories and libraries are all set.
function(tirn_check_target target)
  cmake_parse_arguments(CHECK "" "" "REFUSES;ACCEPTS" ${ARGN})
  get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
  if(NOT dirs)
    set(dirs)
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    set(links)
  endif()
  set(imported)
  set(seen)
  while(links)
    list(POP_FRONT links lib)
    # Libraries a static library links privately pass on no include path.
    if(lib MATCHES "^\\$<LINK_ONLY:" OR lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(is_imported ${lib} IMPORTED)
    if(is_imported)
      list(APPEND imported ${lib})
      continue()
    endif()
    get_target_property(lib_dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
    if(lib_dirs)
      list(APPEND dirs ${lib_dirs})
    endif()
    get_target_property(lib_links ${lib} INTERFACE_LINK_LIBRARIES)
    if(lib_links)
      list(APPEND links ${lib_links})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES dirs)
  tirn_check_layer(${target} INCLUDES ${dirs} LIBRARIES ${imported}
                   REFUSES ${CHECK_REFUSES} ACCEPTS ${CHECK_ACCEPTS})
endfunction()
