// The targets that draw text load the font library, which keeps its cache of the system's fonts to
// the end of the process and never frees it. The leak check at the end leaves that cache out, and
// nothing else: every other block still held at exit is reported.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
