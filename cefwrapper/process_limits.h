#ifndef CEFWRAPPER_PROCESS_LIMITS_H_
#define CEFWRAPPER_PROCESS_LIMITS_H_

#include <cstdint>

// Raises the soft limit of open files to the hard limit. Every app file that
// a request serves from www/ holds a descriptor until its answer ends, so a
// page that asks for many files at once would otherwise run out at the usual
// soft limit of 1,024. Child processes inherit the new limit. Returns the
// soft limit in force afterwards.
unsigned long RaiseOpenFileLimit();

// The machine's memory in bytes (0 if unknown).
uint64_t MachineMemoryBytes();

#endif  // CEFWRAPPER_PROCESS_LIMITS_H_
