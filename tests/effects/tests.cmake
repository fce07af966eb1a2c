# Tests of the effects layer.
corvex_test(effects_test
  effects/catalogue_test.cpp
  effects/chain_test.cpp
  effects/colour_test.cpp
  effects/geometry_test.cpp
  effects/keys_test.cpp)
