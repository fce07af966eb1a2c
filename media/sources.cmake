# Sources of the media layer (pictures, readers, generators) and the libraries they read with.
target_sources(corvex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bmp_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metafile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_loader.cpp)

# JPEG through libjpeg (the 6b interface), Windows metafiles through libwmf, enhanced metafiles through
# libemf2svg; both kinds of metafile are drawn as SVG by Qt SVG.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CORVEX_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(CORVEX_WMF REQUIRED IMPORTED_TARGET libwmf)
find_path(CORVEX_EMF2SVG_INCLUDE_DIR emf2svg.h REQUIRED)
find_library(CORVEX_EMF2SVG_LIBRARY emf2svg REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Svg)
target_include_directories(corvex_core PRIVATE ${CORVEX_EMF2SVG_INCLUDE_DIR})
target_link_libraries(corvex_core PUBLIC PkgConfig::CORVEX_JPEG PkgConfig::CORVEX_WMF ${CORVEX_EMF2SVG_LIBRARY}
                      Qt6::Svg)

# The built-in pictures become byte arrays of the program at build time.
foreach(picture corvex_logo corvex_title)
  set(picture_inc ${CMAKE_BINARY_DIR}/generated/${picture}.inc)
  add_custom_command(
    OUTPUT ${picture_inc}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_LIST_DIR}/pictures/${picture}.jpg -DOUTPUT=${picture_inc}
            -P ${CMAKE_CURRENT_LIST_DIR}/embed_bytes.cmake
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pictures/${picture}.jpg ${CMAKE_CURRENT_LIST_DIR}/embed_bytes.cmake
    COMMENT "Embedding the built-in picture ${picture}.jpg")
  target_sources(corvex_core PRIVATE ${picture_inc})
endforeach()
