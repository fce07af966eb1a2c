# Tests of the effects layer.
corvex_test(effects_test
  effects/catalogue_test.cpp)
