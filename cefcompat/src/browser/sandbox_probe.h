// Whether WebKit's web-process sandbox can start on this machine.
#ifndef CEFCOMPAT_SRC_BROWSER_SANDBOX_PROBE_H_
#define CEFCOMPAT_SRC_BROWSER_SANDBOX_PROBE_H_

namespace cefcompat {

// WebKit runs its web processes under bubblewrap in new namespaces (user,
// PID, network, IPC, ...). True when bubblewrap is installed and can make
// those namespaces here; otherwise writes one warning line saying why the
// web processes will run unsandboxed. Starts one short-lived process and
// waits for it; call once, before the first web process. Any thread.
bool ProbeWebProcessSandbox();

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_SANDBOX_PROBE_H_
