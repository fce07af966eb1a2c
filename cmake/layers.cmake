# The layers of the program, lowest first. A layer's library may link only layers before it in this list,
# and its sources see only the headers of the layers it links: each library gets an include root of its own
# that holds links to its folder and the folders of those layers, and nothing else. An include of another
# layer's header therefore fails to compile, and a link to a higher layer stops the configuration. The
# internet layer stands just above the platform, yet only the program's own layer links it: the layers
# between reach the downloads through hooks.
set(CORVEX_LAYERS platform net app model media effects render export ui)

# The include root of `layer`: links to the folders of the layer and of the layers it links.
function(corvex_include_root layer out)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  foreach(below IN LISTS ARGN ITEMS ${layer})
    if(NOT EXISTS ${root}/${below})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${below} ${root}/${below} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# corvex_layer(<layer> SOURCES <files…> LAYERS <lower layers…> LIBS <other libraries…>)
# Makes the static library corvex_<layer>.
function(corvex_layer layer)
  cmake_parse_arguments(L "" "" "SOURCES;LAYERS;LIBS" ${ARGN})
  list(FIND CORVEX_LAYERS ${layer} rank)
  if(rank LESS 0)
    message(FATAL_ERROR "${layer} is not a layer")
  endif()
  foreach(dep IN LISTS L_LAYERS)
    list(FIND CORVEX_LAYERS ${dep} dep_rank)
    if(dep_rank LESS 0 OR NOT dep_rank LESS rank)
      message(FATAL_ERROR "layer ${layer} may not link ${dep}: only layers below it")
    endif()
  endforeach()
  corvex_include_root(${layer} root ${L_LAYERS})
  add_library(corvex_${layer} STATIC ${L_SOURCES})
  target_include_directories(corvex_${layer} PUBLIC ${root})
  foreach(dep IN LISTS L_LAYERS)
    target_link_libraries(corvex_${layer} PUBLIC corvex_${dep})
  endforeach()
  if(L_LIBS)
    target_link_libraries(corvex_${layer} PUBLIC ${L_LIBS})
  endif()
endfunction()
