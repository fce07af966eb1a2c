# The generated sources (text and gradient clips).
target_sources(corvex_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/generators.cpp)
