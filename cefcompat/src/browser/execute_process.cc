// CefExecuteProcess: WebKit starts its own helper processes, so the program
// is never started as a child process. Should it be started with a "type"
// switch anyway, it ends at once with 0.

#include "include/cef_app.h"
#include "src/browser/process_environment.h"

int CefExecuteProcess(const CefMainArgs& args,
                      CefRefPtr<CefApp> application,
                      void* windows_sandbox_info) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(args.argc, args.argv);
  if (command_line->HasSwitch("type")) {
    return 0;
  }
  // The browser process, before the program starts any thread.
  cefcompat::ReserveEnvironment();
  return -1;
}
