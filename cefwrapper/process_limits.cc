/*
 * Raises the process's open-file limit and measures physical memory; in both, 0 stands for a
 * failed query.
 */
#include "cefwrapper/process_limits.h"

#include <sys/resource.h>
#include <unistd.h>

unsigned long RaiseOpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return 0;
  }
  if (limit.rlim_cur < limit.rlim_max) {
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
      limit = raised;
    }
  }
  return static_cast<unsigned long>(limit.rlim_cur);
}

uint64_t MachineMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) {
    return 0;
  }
  // Widened before multiplying: 1,048,576 pages of 4,096 bytes make 4 GiB, too much for a 32-bit
  // long.
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}
