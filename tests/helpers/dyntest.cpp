// A library for the loader tests: one exported function whose answer shows that the right file
// was loaded and its symbols are reachable.

extern "C" __attribute__((visibility("default"))) int dyntestAnswer() {
    return 42;
}
