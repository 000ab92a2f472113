# The product's folders are layers: framework, then core, then uninstall,
# install and wizard, then app. Each folder is a library of its own, linked
# only to the folders below it, and compiled against an include root that
# holds links to itself and to those folders alone. An #include that reaches
# up therefore fails to build: "No such file or directory".
#
# A folder's code free of windows.h is a library of its own as well
# (tsl_<folder>_portable), built natively too, with its sanitized tests.

set(TSL_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

# The include root of a layer that may see the given folders (res/, the
# resource identifiers, is seen by everyone).
function(tsl_make_include_root layer)
  set(root ${TSL_LAYER_ROOTS}/${layer})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN} res)
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# tsl_add_layer(<folder> [BELOW <folders>...] [PORTABLE <sources>...] [WINDOWS <sources>...])
# called from the folder's own CMakeLists.txt, lowest folder first.
function(tsl_add_layer layer)
  cmake_parse_arguments(L "" "" "BELOW;PORTABLE;WINDOWS" ${ARGN})
  tsl_make_include_root(${layer} ${layer} ${L_BELOW})
  set(root ${TSL_LAYER_ROOTS}/${layer})

  if(L_PORTABLE)
    add_library(tsl_${layer}_portable STATIC ${L_PORTABLE})
    target_include_directories(tsl_${layer}_portable PRIVATE ${root})
    foreach(below ${L_BELOW})
      if(TARGET tsl_${below}_portable)
        target_link_libraries(tsl_${layer}_portable PUBLIC tsl_${below}_portable)
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY TSL_PORTABLE_LAYERS tsl_${layer}_portable)
  endif()

  if(WIN32 AND L_WINDOWS)
    add_library(tsl_${layer} STATIC ${L_WINDOWS})
    target_include_directories(tsl_${layer} PRIVATE ${root})
    if(TARGET tsl_${layer}_portable)
      target_link_libraries(tsl_${layer} PUBLIC tsl_${layer}_portable)
    endif()
    foreach(below ${L_BELOW})
      if(TARGET tsl_${below})
        target_link_libraries(tsl_${layer} PUBLIC tsl_${below})
      elseif(TARGET tsl_${below}_portable)
        target_link_libraries(tsl_${layer} PUBLIC tsl_${below}_portable)
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY TSL_WINDOWS_LAYERS tsl_${layer})
  endif()
endfunction()

# What tools, the demo and the benchmarks link: every layer, seen from the
# top of the tree (tsl_portable, tsl_win). The tests link the same layers
# without that view (tsl_portable_layers, tsl_win_layers) and see the tree
# through an include root of their kind (tsl_add_test_kind_root).
function(tsl_add_layer_aggregates)
  get_property(portable GLOBAL PROPERTY TSL_PORTABLE_LAYERS)
  add_library(tsl_portable_layers INTERFACE)
  target_link_libraries(tsl_portable_layers INTERFACE ${portable})
  add_library(tsl_portable INTERFACE)
  target_link_libraries(tsl_portable INTERFACE tsl_portable_layers)
  target_include_directories(tsl_portable INTERFACE ${CMAKE_SOURCE_DIR})
  if(WIN32)
    get_property(windows GLOBAL PROPERTY TSL_WINDOWS_LAYERS)
    add_library(tsl_win_layers INTERFACE)
    target_link_libraries(tsl_win_layers INTERFACE ${windows} tsl_portable_layers)
    add_library(tsl_win INTERFACE)
    target_link_libraries(tsl_win INTERFACE tsl_win_layers tsl_portable)
  endif()
endfunction()

# The folders of the product and beside it that every kind of test may see.
set(TSL_TESTED_FOLDERS app core demo framework install sfx tools uninstall wizard)

# The include root of one kind of test (tests/<kind>): the tested folders,
# tests/support and tests/<kind> alone, so that an #include of another
# kind's folder fails to build. TSL_TEST_ROOT_<kind> names it.
function(tsl_add_test_kind_root kind)
  set(layer tests-${kind})
  file(MAKE_DIRECTORY ${TSL_LAYER_ROOTS}/${layer}/tests)
  set(kind_folders tests/support)
  if(NOT kind STREQUAL "support")
    list(APPEND kind_folders tests/${kind})
  endif()
  tsl_make_include_root(${layer} ${TSL_TESTED_FOLDERS} ${kind_folders})
  set(TSL_TEST_ROOT_${kind} ${TSL_LAYER_ROOTS}/${layer} PARENT_SCOPE)
endfunction()
