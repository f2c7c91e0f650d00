#ifndef CEFWRAPPER_ASSETS_ASSET_BUNDLE_H_
#define CEFWRAPPER_ASSETS_ASSET_BUNDLE_H_

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

// Result of a directory lookup. When |found| is false the numbers are 0.
struct EntryInfo {
  uint64_t offset = 0;  // relative to the blob data
  uint64_t size = 0;
  uint64_t extra = 0;
  int compression = 0;
  bool found = false;
};

enum class ReadMode { None, File };

// Read-only view of an assets.dat bundle: checks the header and chunk list and
// loads the directory into memory. File contents are never read here; callers
// seek and read the shared stream themselves (GetFile, GetDataOffset).
//
// Threading: OpenFile and Clear run on the main thread while nothing else uses
// the bundle; between them the directory is only read, from any thread.
class AssetBundle {
 public:
  struct ChunkInfo {
    uint32_t tag = 0;
    uint64_t offset = 0;  // absolute offset of the chunk's data
    uint64_t size = 0;
  };
  struct FileEntry {
    std::string name;
    int compression = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t extra = 0;
  };

  static constexpr uint32_t kMagic = 0x6E366162;    // "n6ab"
  static constexpr uint32_t kBlobTag = 0x626C6F62;  // "blob"
  static constexpr uint32_t kFdirTag = 0x66646972;  // "fdir"

  AssetBundle();

  // Reads the bundle from |stream| (borrowed, positioned at its first byte)
  // of |size| bytes. Throws std::runtime_error / std::range_error with a
  // short message on any fault; nothing is rolled back then.
  void OpenFile(FILE* stream, uint64_t size);

  EntryInfo Find(const std::string& path) const;
  FILE* GetFile() const;  // throws "wrong read mode" before OpenFile
  uint64_t GetDataOffset(uint64_t entry_offset) const;
  void Clear();

  // The directory in byte-wise name order (for tools).
  const std::map<std::string, FileEntry>& files() const { return files_; }

 private:
  void ReadChunkList();
  void ReadDirectory(uint64_t offset, uint64_t size);

  void CheckRead(uint64_t n);
  uint8_t ReadU8();
  uint32_t ReadU32();
  uint64_t ReadU64();
  void ReadBytes(void* dest, uint64_t n);
  void Seek(uint64_t absolute);
  void SkipBytes(uint64_t n);

  std::map<uint32_t, ChunkInfo> chunks_;
  std::map<std::string, FileEntry> files_;
  uint64_t blob_offset_ = 0;
  uint64_t blob_size_ = 0;
  ReadMode read_mode_ = ReadMode::None;
  uint64_t position_ = 0;
  uint64_t end_ = 0;
  FILE* stream_ = nullptr;  // borrowed; the owner closes it
};

#endif  // CEFWRAPPER_ASSETS_ASSET_BUNDLE_H_
