# Sources of the media layer (pictures, readers, generators) and the libraries they read with.
target_sources(corvex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/picture_loader.cpp)
