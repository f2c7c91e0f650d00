/*
 * Gives the tests temporary folders, file access, command runs and hand-made bundle bytes. Setup
 * that fails throws, so a test stops instead of going on with a missing folder or file. The byte
 * writer appends to one string and returns itself, so that chunks, headers and directory entries
 * are written as chains of calls in their byte order.
 */
#include "tests/unit/test_util.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cefwrapper/assets/big_endian.h"

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/shell-test-XXXXXX";
  // mkdtemp replaces the six X's in the string's own buffer. They must be the end of the pattern,
  // so the slash is added only afterwards.
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  // Errors go into this object because an exception leaving a destructor would end the program.
  std::error_code ignored;
  // Give back any permissions a test took away before removing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(
      std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

// A file that cannot be opened reads as an empty string, without an exception.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

int RunCommand(const std::string& command_line) {
  int status = std::system(command_line.c_str());
  // A shell ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

BundleBytes& BundleBytes::U8(uint8_t value) {
  bytes_.push_back(static_cast<char>(value));
  return *this;
}

BundleBytes& BundleBytes::U32(uint32_t value) {
  AppendBigEndian32(&bytes_, value);
  return *this;
}

BundleBytes& BundleBytes::U64(uint64_t value) {
  AppendBigEndian64(&bytes_, value);
  return *this;
}

BundleBytes& BundleBytes::Text(const std::string& text) {
  bytes_ += text;
  return *this;
}

BundleBytes& BundleBytes::Chunk(const std::string& tag,
                                const std::string& data) {
  // The size counts the data alone: a four-byte tag with three bytes of data takes 4 + 8 + 3 = 15
  // bytes.
  return Text(tag).U64(data.size()).Text(data);
}

BundleBytes& BundleBytes::Header() {
  // Four fields of four bytes make 16, so a chunk appended next starts exactly where the header
  // says the list is.
  return Text("n6ab").U32(0).U32(16).U32(0);
}

std::string DirectoryEntry(const std::string& name,
                           uint64_t offset,
                           uint64_t size,
                           uint64_t extra,
                           uint8_t compression,
                           uint32_t reserved1) {
  // The fields before the name take 4 + 4 + 8 + 8 + 8 + 1 + 4 = 37 bytes, so an entry with a
  // five-byte name is 42 bytes long.
  return BundleBytes()
      .U32(0)
      .U32(reserved1)
      .U64(offset)
      .U64(size)
      .U64(extra)
      .U8(compression)
      .U32(static_cast<uint32_t>(name.size()))
      .Text(name)
      .bytes();
}

std::string Slurp(FILE* file) {
  std::string text;
  // After writing, the position is at the end; reading starts from the beginning only after this.
  rewind(file);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
    // Appending by count keeps zero bytes.
    text.append(buffer, n);
  }
  fclose(file);
  return text;
}
