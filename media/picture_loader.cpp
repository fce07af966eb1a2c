// Still pictures in: filled in below.
