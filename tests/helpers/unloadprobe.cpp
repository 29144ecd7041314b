// A library that tells the test which loaded it the moment it is unloaded, so that a test can see
// what else had already happened by then.

namespace {

void (*onUnload)(void*) = nullptr;
void* onUnloadContext = nullptr;

__attribute__((destructor)) void unloaded() {
    if (onUnload) {
        onUnload(onUnloadContext);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void unloadProbeCallOnUnload(void (*callback)(void*), void* context) {
    onUnload = callback;
    onUnloadContext = context;
}
