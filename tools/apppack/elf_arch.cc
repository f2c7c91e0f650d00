/*
 * Decodes the fixed fields at the start of an ELF file by hand and maps them to Debian
 * architecture names. The two functions that open a file load at most 64 bytes, cut the buffer to
 * what was really read and pass it to the header parser, where an empty answer means unsupported.
 * The symbol table search depends on that answer: a header the parser accepts is long enough and
 * little-endian, so the later field reads need no checks of their own.
 */
#include "tools/apppack/elf_arch.h"

#include <cstdint>
#include <fstream>

namespace {

// Offsets and values of the ELF header that tell the machine.
constexpr size_t kClassOffset = 4;
constexpr size_t kDataOffset = 5;
constexpr size_t kMachineOffset = 18;
constexpr size_t kFlags32Offset = 36;
constexpr size_t kHeader32Size = 52;
constexpr size_t kHeader64Size = 64;
constexpr uint8_t kClass32 = 1;
constexpr uint8_t kClass64 = 2;
constexpr uint8_t kLittleEndian = 1;
constexpr uint8_t kBigEndian = 2;
constexpr uint16_t kMachine386 = 3;
constexpr uint16_t kMachineArm = 40;
constexpr uint16_t kMachineX86_64 = 62;
constexpr uint16_t kMachineAarch64 = 183;
constexpr uint32_t kArmFloatHard = 0x400;

// Builds the value from its most significant byte down, so a little-endian field is walked from
// its last byte. Bytes 3E 00 at offset 18 give 0 from index 19, then 62 from index 18. The caller
// must keep offset + width inside |bytes| and width at most 4.
uint32_t ReadUnsigned(const std::string& bytes,
                      size_t offset,
                      size_t width,
                      bool little_endian) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    const size_t index = little_endian ? offset + width - 1 - i : offset + i;
    // Without the cast, a byte such as 0xB7 (183, arm64) would be sign-extended where char is
    // signed and would set all the higher bits.
    value = (value << 8) | static_cast<uint8_t>(bytes[index]);
  }
  return value;
}

}  // namespace

std::string DebianArchOfElfHeader(const std::string& header) {
  if (header.size() < kHeader32Size || header.compare(0, 4,
                                                      "\x7f"
                                                      "ELF") != 0) {
    return "";
  }
  const uint8_t elf_class = static_cast<uint8_t>(header[kClassOffset]);
  const uint8_t data = static_cast<uint8_t>(header[kDataOffset]);
  if (data != kLittleEndian && data != kBigEndian) {
    return "";
  }
  const bool little = data == kLittleEndian;
  const uint32_t machine = ReadUnsigned(header, kMachineOffset, 2, little);
  if (elf_class == kClass64) {
    // The check above only ensured the 52 bytes of a 32-bit header; the 64-bit one is longer.
    if (header.size() < kHeader64Size || !little) {
      return "";
    }
    if (machine == kMachineX86_64) {
      return "amd64";
    }
    if (machine == kMachineAarch64) {
      return "arm64";
    }
    return "";
  }
  if (elf_class != kClass32 || !little) {
    return "";
  }
  if (machine == kMachine386) {
    return "i386";
  }
  if (machine == kMachineArm) {
    const uint32_t flags = ReadUnsigned(header, kFlags32Offset, 4, little);
    return (flags & kArmFloatHard) ? "armhf" : "armel";
  }
  return "";
}

std::string DebianArchOfElfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string header(kHeader64Size, '\0');
  in.read(header.data(), header.size());
  // A short file must not keep the zero padding, or it would pass the size checks. A file that
  // cannot be opened leaves the header empty.
  header.resize(static_cast<size_t>(in.gcount()));
  return DebianArchOfElfHeader(header);
}

bool ElfFileHasSymbolTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string header(kHeader64Size, '\0');
  in.read(header.data(), header.size());
  header.resize(static_cast<size_t>(in.gcount()));
  if (DebianArchOfElfHeader(header).empty()) {
    return false;
  }
  // The section header table: offset, entry size and count, by class.
  const bool is64 = static_cast<uint8_t>(header[kClassOffset]) == kClass64;
  // ReadUnsigned returns 32 bits, so the 64-bit offset is joined from two halves, the upper one
  // widened before the shift.
  const uint64_t table =
      is64 ? (static_cast<uint64_t>(ReadUnsigned(header, 0x2C, 4, true)) << 32 |
              ReadUnsigned(header, 0x28, 4, true))
           : ReadUnsigned(header, 0x20, 4, true);
  const uint32_t entry_size = ReadUnsigned(header, is64 ? 0x3A : 0x2E, 2, true);
  const uint32_t count = ReadUnsigned(header, is64 ? 0x3C : 0x30, 2, true);
  constexpr uint32_t kSymbolTableType = 2;  // SHT_SYMTAB
  // The type field fills bytes 4 to 7 of an entry, so a smaller entry cannot hold it.
  if (table == 0 || entry_size < 8) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    std::string entry(8, '\0');
    // Reading a file shorter than 64 bytes sets the fail bit, which would make the seek and read
    // below fail too.
    in.clear();
    in.seekg(static_cast<std::streamoff>(table + uint64_t{i} * entry_size));
    in.read(entry.data(), entry.size());
    if (in.gcount() != 8) {
      return false;
    }
    if (ReadUnsigned(entry, 4, 4, true) == kSymbolTableType) {
      return true;
    }
  }
  return false;
}

std::string GnuTriplet(const std::string& arch) {
  if (arch == "amd64") {
    return "x86_64-linux-gnu";
  }
  if (arch == "i386") {
    return "i686-linux-gnu";
  }
  if (arch == "arm64") {
    return "aarch64-linux-gnu";
  }
  if (arch == "armhf") {
    return "arm-linux-gnueabihf";
  }
  return "";
}
