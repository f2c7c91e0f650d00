/*
 * Builds a bundle from a folder in one forward pass. The folder is scanned first, because the
 * header states the total size of the contents before they are written. Each file is then copied
 * and hashed in the same read, and the directory of names, sizes, offsets and digests follows at
 * the end, when the digests are known. All output goes through a temporary file that takes the
 * final name only after it has been flushed and closed; any exception on the way removes it.
 */
#include "tools/assetpack/bundle_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cefwrapper/assets/asset_bundle.h"
#include "cefwrapper/assets/big_endian.h"
#include "tools/assetpack/folder_scanner.h"
#include "tools/assetpack/progress_meter.h"

namespace {

constexpr size_t kCopyBufferSize = 1 << 20;
// The four 32-bit fields from magic to flags, 4 * 4 bytes; the blob tag comes right after them.
constexpr uint64_t kHeaderSize = 16;

// The temporary output; removed unless Commit() renamed it into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& final_path)
      : final_path_(final_path), path_(final_path + ".tmp-XXXXXX") {
    // mkstemp replaces the X characters in place, so |path_| holds the real name from here on.
    // Being in the same folder as the final path, the file can be renamed without crossing file
    // systems.
    int fd = mkstemp(path_.data());
    if (fd < 0) {
      throw std::runtime_error("cannot create '" + path_ +
                               "': " + strerror(errno));
    }
    // mkstemp creates the file for its owner alone; this lets others read the finished bundle.
    fchmod(fd, 0644);
    file_ = fdopen(fd, "wb");
    if (!file_) {
      close(fd);
      unlink(path_.c_str());
      throw std::runtime_error("cannot write '" + path_ +
                               "': " + strerror(errno));
    }
  }
  ~TemporaryFile() {
    if (file_) {
      fclose(file_);
    }
    if (!committed_) {
      unlink(path_.c_str());
    }
  }

  void Write(const void* data, size_t size) {
    if (size > 0 && fwrite(data, 1, size, file_) != size) {
      throw std::runtime_error("cannot write '" + path_ +
                               "': " + strerror(errno));
    }
  }

  void Commit() {
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool flushed = fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    const int close_result = fclose(file_);
    // Cleared before any throw, so the destructor does not close the stream a second time.
    file_ = nullptr;
    if (!flushed || close_result != 0) {
      throw std::runtime_error("cannot write '" + path_ +
                               "': " + strerror(errno));
    }
    if (rename(path_.c_str(), final_path_.c_str()) != 0) {
      throw std::runtime_error("cannot create '" + final_path_ +
                               "': " + strerror(errno));
    }
    committed_ = true;
  }

 private:
  const std::string final_path_;
  std::string path_;
  FILE* file_ = nullptr;
  bool committed_ = false;
};

// Copies |file| into |out| and returns its XXH64. The file must still have
// the size it had when the folder was scanned.
uint64_t CopyFile(const ScannedFile& file,
                  TemporaryFile* out,
                  std::vector<char>* buffer,
                  ProgressMeter* meter,
                  uint64_t files_done,
                  uint64_t* bytes_done) {
  std::unique_ptr<FILE, decltype(&fclose)> in(fopen(file.path.c_str(), "rb"),
                                              &fclose);
  if (!in) {
    throw std::runtime_error("cannot read '" + file.path +
                             "': " + strerror(errno));
  }
  std::unique_ptr<XXH64_state_t, decltype(&XXH64_freeState)> state(
      XXH64_createState(), &XXH64_freeState);
  XXH64_reset(state.get(), 0);
  uint64_t copied = 0;
  while (true) {
    size_t n = fread(buffer->data(), 1, buffer->size(), in.get());
    if (n == 0) {
      break;
    }
    copied += n;
    // Stops before the surplus is written. A file scanned at 10 bytes that now yields 12 leaves
    // the loop here and fails the size check below, as does one that shrank.
    if (copied > file.size) {
      break;
    }
    XXH64_update(state.get(), buffer->data(), n);
    out->Write(buffer->data(), n);
    *bytes_done += n;
    meter->Update(files_done, *bytes_done);
  }
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  if (ferror(in.get())) {
    throw std::runtime_error("cannot read '" + file.path +
                             "': " + strerror(errno));
  }
  // The header's blob size and the offsets of later entries rest on the scanned sizes, so a
  // difference either way would make the bundle wrong.
  if (copied != file.size) {
    throw std::runtime_error("file changed while packing: '" + file.path + "'");
  }
  return XXH64_digest(state.get());
}

}  // namespace

void PackFolder(const std::string& folder,
                const std::string& output,
                FILE* progress) {
  // Scanning comes before the temporary file exists, so that file is not listed even when |output|
  // lies inside |folder|, and a failed scan leaves nothing behind.
  const std::vector<ScannedFile> files = ScanFolder(folder);

  uint64_t blob_size = 0;
  for (const ScannedFile& file : files) {
    blob_size += file.size;
  }

  TemporaryFile out(output);
  std::string header;
  AppendBigEndian32(&header, AssetBundle::kMagic);
  AppendBigEndian32(&header, 0);  // version
  AppendBigEndian32(&header, static_cast<uint32_t>(kHeaderSize));
  AppendBigEndian32(&header, 0);  // flags
  AppendBigEndian32(&header, AssetBundle::kBlobTag);
  AppendBigEndian64(&header, blob_size);
  out.Write(header.data(), header.size());

  ProgressMeter meter(progress, files.size(), blob_size);
  std::vector<char> buffer(kCopyBufferSize);
  // Kept in the order of |files|, as the directory loop pairs both by index.
  std::vector<uint64_t> digests;
  digests.reserve(files.size());
  uint64_t bytes_done = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    digests.push_back(
        CopyFile(files[i], &out, &buffer, &meter, i, &bytes_done));
  }
  // CopyFile reports only the files finished before the current one, so the full count has to be
  // set here for Finish() to print.
  meter.Update(files.size(), bytes_done);

  // The directory holds names only, so it is small enough to build whole.
  std::string directory;
  AppendBigEndian32(&directory, static_cast<uint32_t>(files.size()));
  // Offsets are running sums in the order the files were copied: sizes 5, 0 and 7 give offsets 0,
  // 5 and 5.
  uint64_t offset = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    AppendBigEndian32(&directory, 0);
    AppendBigEndian32(&directory, 0);
    AppendBigEndian64(&directory, offset);
    AppendBigEndian64(&directory, files[i].size);
    AppendBigEndian64(&directory, digests[i]);
    directory.push_back(0);  // stored
    // The length goes first because the name is written without a terminator.
    AppendBigEndian32(&directory, static_cast<uint32_t>(files[i].name.size()));
    directory += files[i].name;
    offset += files[i].size;
  }
  std::string fdir_header;
  AppendBigEndian32(&fdir_header, AssetBundle::kFdirTag);
  AppendBigEndian64(&fdir_header, directory.size());
  out.Write(fdir_header.data(), fdir_header.size());
  out.Write(directory.data(), directory.size());
  out.Commit();
  // Comes after Commit(), so the closing line appears only for a bundle that is in place.
  meter.Finish();
}
