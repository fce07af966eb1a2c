# Tests of the media layer.
corvex_test(media_test
  media/bmp_reader_test.cpp
  media/jpeg_reader_test.cpp
  media/media_builders.cpp
  media/metafile_test.cpp
  media/picture_commands_test.cpp
  media/picture_test.cpp)
