// A library loaded with dlopen whose thread-local block is made on first use, as Mesa's LLVM's
// is: 24 bytes, an ordinary heap chunk of the sanitizer's 48-byte class.
extern "C" {
__attribute__((visibility("default"))) thread_local void* tls_module_slots[3];
__attribute__((visibility("default"))) void** tlsModuleSlots() { return tls_module_slots; }
}
