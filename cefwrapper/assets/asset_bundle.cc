/*
 * Parses a bundle's header, chunk list and file directory into a map by name, leaving the file
 * contents on disk. OpenFile starts the parse: ReadChunkList locates the chunks, then
 * ReadDirectory fills the map that Find searches. Both read through helpers that keep position_ in
 * step with the stream and throw on malformed or short input. Callers read contents themselves,
 * using GetFile and GetDataOffset.
 */
#include "cefwrapper/assets/asset_bundle.h"

#include <stdexcept>

#include "cefwrapper/assets/big_endian.h"

AssetBundle::AssetBundle() = default;

// The header is read without a seek, so |stream| must stand at its first byte.
void AssetBundle::OpenFile(FILE* stream, uint64_t size) {
  end_ = size;
  stream_ = stream;
  position_ = 0;
  read_mode_ = ReadMode::File;
  ReadChunkList();
}

EntryInfo AssetBundle::Find(const std::string& path) const {
  EntryInfo info;
  auto it = files_.find(path);
  if (it == files_.end()) {
    return info;
  }
  // Relative to the blob chunk, not to the file.
  info.offset = it->second.offset;
  info.size = it->second.size;
  info.extra = it->second.extra;
  info.compression = it->second.compression;
  info.found = true;
  return info;
}

FILE* AssetBundle::GetFile() const {
  if (read_mode_ != ReadMode::File) {
    throw std::runtime_error("wrong read mode");
  }
  return stream_;
}

uint64_t AssetBundle::GetDataOffset(uint64_t entry_offset) const {
  // With the blob's data at 100, entry offset 20 gives file position 120.
  return blob_offset_ + entry_offset;
}

void AssetBundle::Clear() {
  chunks_.clear();
  files_.clear();
}

void AssetBundle::ReadChunkList() {
  blob_offset_ = 0;
  blob_size_ = 0;
  chunks_.clear();
  files_.clear();

  if (ReadU32() != kMagic) {
    throw std::runtime_error("bad format");
  }
  if (ReadU32() != 0) {
    throw std::runtime_error("unsupported version");
  }
  const uint32_t chunk_list_offset = ReadU32();
  if (ReadU32() != 0) {
    throw std::runtime_error("invalid flags");
  }

  Seek(chunk_list_offset);
  // Each chunk is a 12-byte header, then its data: a header at 16 with size 50 puts the data at 28
  // and the next header at 78.
  while (position_ < end_) {
    const uint32_t tag = ReadU32();
    const uint64_t size = ReadU64();
    // position_ <= end_ here, so the subtraction cannot wrap.
    if (size > end_ - position_) {
      throw std::runtime_error("bad chunk");
    }
    chunks_.emplace(tag, ChunkInfo{tag, position_, size});  // first one wins
    SkipBytes(size);
  }

  auto blob = chunks_.find(kBlobTag);
  if (blob == chunks_.end()) {
    throw std::runtime_error("missing blob chunk");
  }
  blob_offset_ = blob->second.offset;
  blob_size_ = blob->second.size;

  auto fdir = chunks_.find(kFdirTag);
  if (fdir == chunks_.end()) {
    throw std::runtime_error("missing fdir chunk");
  }
  ReadDirectory(fdir->second.offset, fdir->second.size);
}

void AssetBundle::ReadDirectory(uint64_t offset, uint64_t size) {
  Seek(offset);
  // Narrowing end_ makes an excessive count or name length throw instead of reading into what
  // follows the directory.
  end_ = offset + size;  // the chunk was checked to lie inside the file

  const uint32_t count = ReadU32();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t reserved0 = ReadU32();
    const uint32_t reserved1 = ReadU32();
    if (reserved0 != 0 || reserved1 != 0) {
      throw std::runtime_error("bad file entry");
    }
    FileEntry entry;
    entry.offset = ReadU64();
    entry.size = ReadU64();
    entry.extra = ReadU64();
    // Written without offset + size, which could wrap. In a blob of 100, an entry of 30 may start
    // at 70 at the latest.
    if (entry.size > blob_size_ || entry.offset > blob_size_ - entry.size) {
      throw std::runtime_error("bad file entry");
    }
    entry.compression = ReadU8();
    if (entry.compression != 0) {
      throw std::runtime_error("bad file compression");
    }
    const uint32_t name_length = ReadU32();
    CheckRead(name_length);  // before the name's buffer is made
    entry.name.resize(name_length);
    ReadBytes(entry.name.data(), name_length);

    // Bundles are written in name order, so the end is the usual place.
    auto key = entry.name;
    // A repeated name keeps its first entry.
    files_.try_emplace(files_.end(), std::move(key), std::move(entry));
  }
}

void AssetBundle::CheckRead(uint64_t n) {
  // Seek doesn't check its target, so this first test keeps the subtraction from wrapping.
  if (position_ > end_ || n > end_ - position_) {
    throw std::range_error("bundle read error");
  }
  if (read_mode_ != ReadMode::File) {
    throw std::runtime_error("invalid read mode");
  }
}

void AssetBundle::ReadBytes(void* dest, uint64_t n) {
  CheckRead(n);
  if (n > 0 && fread(dest, 1, n, stream_) != n) {
    throw std::runtime_error("file read error");
  }
  position_ += n;
}

uint8_t AssetBundle::ReadU8() {
  uint8_t value;
  ReadBytes(&value, 1);
  return value;
}

uint32_t AssetBundle::ReadU32() {
  unsigned char bytes[4];
  ReadBytes(bytes, sizeof(bytes));
  return ReadBigEndian32(bytes);
}

uint64_t AssetBundle::ReadU64() {
  unsigned char bytes[8];
  ReadBytes(bytes, sizeof(bytes));
  return ReadBigEndian64(bytes);
}

void AssetBundle::Seek(uint64_t absolute) {
  position_ = absolute;
  if (read_mode_ == ReadMode::File &&
      fseeko64(stream_, static_cast<off64_t>(absolute), SEEK_SET) != 0) {
    throw std::runtime_error("file read error");
  }
}

void AssetBundle::SkipBytes(uint64_t n) {
  // Unchecked here: ReadChunkList has already compared the size with what is left.
  position_ += n;
  if (read_mode_ == ReadMode::File &&
      fseeko64(stream_, static_cast<off64_t>(n), SEEK_CUR) != 0) {
    throw std::runtime_error("file read error");
  }
}
