// Keeps the stages library non-empty while the stages are header-light.
