# Sources of the rendering layer (compositor, later mixer and make).
target_sources(corvex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/compositor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_slicer.cpp)
