#ifndef TESTS_UNIT_TEST_UTIL_H_
#define TESTS_UNIT_TEST_UTIL_H_

#include <cstdint>
#include <cstdio>
#include <string>

// A fresh folder below $TMPDIR, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending with "/".
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes |content| to |path|, creating missing folders.
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

// Everything written to |file| (a tmpfile()), which it closes.
std::string Slurp(FILE* file);

// Runs a command line that the test built from fixed parts; returns its exit
// code, or -1 when it did not exit normally.
int RunCommand(const std::string& command_line);

// Big-endian byte writer for hand-made bundles.
class BundleBytes {
 public:
  BundleBytes& U8(uint8_t value);
  BundleBytes& U32(uint32_t value);
  BundleBytes& U64(uint64_t value);
  BundleBytes& Text(const std::string& text);
  // A chunk with the right size field around |data|.
  BundleBytes& Chunk(const std::string& tag, const std::string& data);
  // Header with magic "n6ab", version 0, chunk list at 16, flags 0.
  BundleBytes& Header();
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// One directory entry, as bytes.
std::string DirectoryEntry(const std::string& name,
                           uint64_t offset,
                           uint64_t size,
                           uint64_t extra = 0,
                           uint8_t compression = 0,
                           uint32_t reserved1 = 0);

#endif  // TESTS_UNIT_TEST_UTIL_H_
