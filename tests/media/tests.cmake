# Tests of the media layer.
corvex_test(media_test
  media/picture_test.cpp)
