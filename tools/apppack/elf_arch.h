#ifndef TOOLS_APPPACK_ELF_ARCH_H_
#define TOOLS_APPPACK_ELF_ARCH_H_

#include <string>

// The Debian architecture a program or shared object was built for, read
// from its ELF header: "amd64", "i386", "arm64", "armhf" (32-bit ARM with
// the hard-float ABI) or "armel" (soft-float). Empty when |header| (at least
// the first 52 bytes of the file) is not an ELF header of a known machine.
std::string DebianArchOfElfHeader(const std::string& header);

// Reads the header of the file at |path|; empty as above, or when the file
// cannot be read.
std::string DebianArchOfElfFile(const std::string& path);

// Whether the little-endian ELF file at |path| has a symbol table section
// (what "file" calls "not stripped"). False for anything else.
bool ElfFileHasSymbolTable(const std::string& path);

// The GNU triplet of a Debian architecture that apppack packages for
// ("x86_64-linux-gnu" for amd64); empty for another.
std::string GnuTriplet(const std::string& arch);

#endif  // TOOLS_APPPACK_ELF_ARCH_H_
