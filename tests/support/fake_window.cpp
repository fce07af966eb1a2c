/*
 * Builds the page lazily: Page() resizes it to the client size only when Resize has changed that
 * size.
 */
#include "tests/support/fake_window.h"

namespace corvex::test {

FakeWindow::FakeWindow(int width, int height) : width_(width), height_(height) {}

PageSurface& FakeWindow::Page() {
  if (page_.Width() != width_ || page_.Height() != height_) page_.Resize(width_, height_);
  return page_;
}

}  // namespace corvex::test
