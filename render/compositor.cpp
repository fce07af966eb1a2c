// The compositor.
