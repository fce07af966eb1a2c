# Tests of the rendering layer.
corvex_test(render_test
  render/compositor_test.cpp
  render/registry_test.cpp
  render/row_slicer_test.cpp)
