// A web-process module that ends its process as soon as it is loaded, as
// the out-of-memory killer or a broken install would: no page ever runs.
// Never instrumented, since web processes load no sanitizer runtime.
#include <signal.h>

__attribute__((constructor)) static void EndProcess() {
  raise(SIGKILL);
}
