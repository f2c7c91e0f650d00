/*
 * Reads bundles for the list, verify and extract commands. Each command opens the bundle through
 * one helper, which prints its own errors, and then walks the entry map by name. Verify and
 * extract first refuse bundles whose entries share bytes, then stream each entry they need through
 * one reusable buffer into a callback, which either hashes the bytes or writes them to a
 * descriptor. Extraction also checks all names before it creates anything. Names taken from the
 * bundle are escaped before they are printed.
 */
#include "tools/assetpack/bundle_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cefwrapper/assets/asset_bundle.h"
#include "cefwrapper/assets/resource_util.h"
#include "cefwrapper/confined_path.h"

namespace {

constexpr size_t kBufferSize = 1 << 20;

using FilePtr = std::unique_ptr<FILE, decltype(&fclose)>;

// Opens |path| into |bundle| as linux-shell does. On failure prints the
// reader's own message and returns a null stream.
FilePtr OpenBundle(const std::string& path, AssetBundle* bundle, FILE* err) {
  FilePtr file(nullptr, &fclose);
  const int64_t size = GetFileSize(path);
  if (size >= 0) {
    file.reset(fopen(path.c_str(), "rb"));
  }
  if (!file) {
    fprintf(err, "cannot read '%s': %s\n", path.c_str(), strerror(errno));
    return file;
  }
  try {
    bundle->OpenFile(file.get(), static_cast<uint64_t>(size));
  } catch (const std::exception& e) {
    fprintf(err, "%s\n", e.what());
    file.reset();
  }
  return file;
}

// Hands the bytes of one entry to |sink| in pieces. False on a short read.
bool ReadEntry(const AssetBundle& bundle,
               const AssetBundle::FileEntry& entry,
               std::vector<char>* buffer,
               const std::function<bool(const char*, size_t)>& sink) {
  FILE* stream = bundle.GetFile();
  // Entry offsets count from the start of the blob data; GetDataOffset turns them into file
  // positions. Seeking each time lets entries be read in any order.
  if (fseeko64(stream, static_cast<off64_t>(bundle.GetDataOffset(entry.offset)),
               SEEK_SET) != 0) {
    return false;
  }
  uint64_t left = entry.size;
  while (left > 0) {
    size_t want =
        left < buffer->size() ? static_cast<size_t>(left) : buffer->size();
    size_t n = fread(buffer->data(), 1, want, stream);
    if (n != want || !sink(buffer->data(), n)) {
      return false;
    }
    left -= n;
  }
  return true;
}

// Length of the valid UTF-8 sequence at |text[i]| that is not a control
// character (C1 controls such as U+009B start terminal sequences too), or 0.
size_t PrintableUtf8Length(const std::string& text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0x20 && lead < 0x7F) {
    // Leads C0 and C1 fall through to 0 because they could only start overlong two-byte forms,
    // which is why the overlong test below looks at lengths 3 and 4 alone.
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text must be caught before the loop reads its
  // continuation bytes.
  if (i + length > text.size()) {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (c & 0x3F);
  }
  const bool overlong =
      (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool c1_control = code >= 0x80 && code <= 0x9F;
  if (overlong || surrogate || c1_control || code > 0x10FFFF) {
    return 0;
  }
  return length;
}

// An entry with data, for the overlap check.
struct Extent {
  uint64_t offset;
  uint64_t end;
  const std::string* name;
};

// Checks that no two entries share bytes (a small bundle could otherwise
// stand for a huge folder). Writes one line and returns false if some do.
bool CheckNoOverlap(const AssetBundle& bundle, FILE* err) {
  std::vector<Extent> extents;
  for (const auto& [name, entry] : bundle.files()) {
    // Empty entries own no bytes and may have the same offset as a neighbour, as PackFolder writes
    // them, so they must not count as overlapping.
    if (entry.size > 0) {
      extents.push_back({entry.offset, entry.offset + entry.size, &name});
    }
  }
  // With extents in order of offset, one pass is enough, because each needs comparing only with
  // the furthest end before it.
  std::sort(
      extents.begin(), extents.end(), [](const Extent& a, const Extent& b) {
        return a.offset < b.offset || (a.offset == b.offset && a.end < b.end);
      });
  const Extent* reaching = nullptr;  // the entry reaching furthest so far
  for (const Extent& extent : extents) {
    // Ends are exclusive: 0-5 followed by 5-12 passes, while 0-5 followed by 4-6 is refused.
    if (reaching && extent.offset < reaching->end) {
      fprintf(err, "entries overlap: '%s' and '%s'\n",
              EscapeName(*reaching->name).c_str(),
              EscapeName(*extent.name).c_str());
      return false;
    }
    if (!reaching || extent.end > reaching->end) {
      reaching = &extent;
    }
  }
  return true;
}

// Why |name| must not be written below a folder, or null when it is safe.
const char* UnsafeNameReason(const std::string& name) {
  // This test has to come first, since front() and back() below are undefined on an empty string.
  if (name.empty()) {
    return "empty name";
  }
  // The name later goes to openat as a C string, which would end at the NUL and create a
  // different, shorter name than the one checked.
  if (name.find('\0') != std::string::npos) {
    return "name holds a NUL character";
  }
  if (name.front() == '/') {
    return "absolute name";
  }
  if (name.back() == '/') {
    return "name of a folder";
  }
  if (!IsConfinedPath(name)) {  // what is left: a ".." segment
    return "name leads out of the folder";
  }
  return nullptr;
}

// Creates |name| below the folder open as |root_fd|, never following a link,
// and returns a descriptor for writing it, or -1 with errno set.
int CreateBelow(int root_fd, const std::string& name) {
  // The loop closes each folder it leaves, so it works on a duplicate and the caller's |root_fd|
  // stays open for the next entry.
  int dir_fd = dup(root_fd);
  size_t start = 0;
  while (dir_fd >= 0) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) {
      int fd =
          openat(dir_fd, name.c_str() + start,
                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
      // close() may change errno, which the caller prints, so the value from openat is kept across
      // it.
      int saved = errno;
      close(dir_fd);
      errno = saved;
      return fd;
    }
    const std::string part = name.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") {
      continue;
    }
    // A folder that exists already is normal, since entries share folders. If something other than
    // a folder has the name, the openat below fails on it.
    if (mkdirat(dir_fd, part.c_str(), 0755) != 0 && errno != EEXIST) {
      break;
    }
    int next = openat(dir_fd, part.c_str(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int saved = errno;
    close(dir_fd);
    errno = saved;
    // If the open failed, this is -1 and ends the loop with the old folder already closed; only
    // the break above leaves a descriptor to close.
    dir_fd = next;
  }
  int saved = errno;
  if (dir_fd >= 0) {
    close(dir_fd);
  }
  errno = saved;
  return -1;
}

}  // namespace

// Quote and backslash are printable too, so their tests must come before the |length| branch. A
// byte that starts no valid sequence is escaped alone and the scan resumes at the next byte, so a
// truncated E2 82 comes out as two escapes.
std::string EscapeName(const std::string& name) {
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    const size_t length = PrintableUtf8Length(name, i);
    const char c = name[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\'') {
      out += "\\'";
    } else if (length > 0) {
      out.append(name, i, length);
      i += length;
      continue;
    } else {
      char escaped[8];
      // Without the cast a negative char would be widened to an int and print as eight hex digits
      // instead of two.
      snprintf(escaped, sizeof(escaped), "\\x%02X",
               static_cast<unsigned char>(c));
      out += escaped;
    }
    ++i;
  }
  return out;
}

int ListBundle(const std::string& path, FILE* out, FILE* err) {
  AssetBundle bundle;
  FilePtr file = OpenBundle(path, &bundle, err);
  if (!file) {
    return 1;
  }
  for (const auto& [name, entry] : bundle.files()) {
    fprintf(out, "%s\t%llu\t%llu\n", EscapeName(name).c_str(),
            static_cast<unsigned long long>(entry.size),
            static_cast<unsigned long long>(entry.offset));
  }
  return 0;
}

// Damage outranks missing digests. With 10 entries of which 7 carry digests, 2 bad ones give "2 of
// 7 checked entries are damaged" and exit code 1, even with |require_digests|. With none bad, the
// 3 others lead to kExitNoDigests or to a note in the "ok" line.
int VerifyBundle(const std::string& path,
                 bool require_digests,
                 FILE* out,
                 FILE* err) {
  AssetBundle bundle;
  FilePtr file = OpenBundle(path, &bundle, err);
  if (!file || !CheckNoOverlap(bundle, err)) {
    return 1;
  }
  std::vector<char> buffer(kBufferSize);
  std::unique_ptr<XXH64_state_t, decltype(&XXH64_freeState)> state(
      XXH64_createState(), &XXH64_freeState);
  size_t checked = 0;
  size_t bad = 0;
  for (const auto& [name, entry] : bundle.files()) {
    // An |extra| of 0 means that no digest is present.
    if (entry.extra == 0) {
      continue;  // no digest stored
    }
    // The seed must be the one CopyFile uses, or every digest would differ.
    XXH64_reset(state.get(), 0);
    bool read =
        ReadEntry(bundle, entry, &buffer, [&state](const char* data, size_t n) {
          XXH64_update(state.get(), data, n);
          return true;
        });
    if (!read) {
      fprintf(err, "cannot read entry '%s'\n", EscapeName(name).c_str());
      ++bad;
    } else if (XXH64_digest(state.get()) != entry.extra) {
      fprintf(err, "digest mismatch: '%s'\n", EscapeName(name).c_str());
      ++bad;
    }
    // Entries that could not be read count as checked as well, so |bad| never exceeds |checked|.
    ++checked;
  }
  if (bad > 0) {
    fprintf(err, "%zu of %zu checked entries are damaged\n", bad, checked);
    return 1;
  }
  const size_t unchecked = bundle.files().size() - checked;
  if (unchecked == 0) {
    fprintf(out, "ok: %zu entries, %zu checked\n", bundle.files().size(),
            checked);
    return 0;
  }
  if (require_digests) {
    fprintf(err, "%zu of %zu entries carry no digest\n", unchecked,
            bundle.files().size());
    return kExitNoDigests;
  }
  fprintf(out,
          "ok: %zu entries, %zu checked; %zu carry no digest and were not "
          "checked\n",
          bundle.files().size(), checked, unchecked);
  return 0;
}

// Stops at the first entry that fails; files extracted before it stay in the folder. Existing
// files of the same name are overwritten. Digests are not compared here, that is left to
// VerifyBundle.
int ExtractBundle(const std::string& path,
                  const std::string& folder,
                  FILE* err) {
  AssetBundle bundle;
  FilePtr file = OpenBundle(path, &bundle, err);
  if (!file) {
    return 1;
  }
  // A separate pass over all names, so that a bad name late in the map is found before any file is
  // written.
  for (const auto& [name, entry] : bundle.files()) {
    if (const char* reason = UnsafeNameReason(name)) {
      fprintf(err, "refusing to extract: %s: '%s'\n", reason,
              EscapeName(name).c_str());
      return 1;
    }
  }
  if (!CheckNoOverlap(bundle, err)) {
    return 1;
  }
  // Makes one level only; the parent of |folder| must exist.
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    fprintf(err, "cannot create '%s': %s\n", folder.c_str(), strerror(errno));
    return 1;
  }
  int root_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) {
    fprintf(err, "cannot open '%s': %s\n", folder.c_str(), strerror(errno));
    return 1;
  }
  std::vector<char> buffer(kBufferSize);
  int result = 0;
  for (const auto& [name, entry] : bundle.files()) {
    int fd = CreateBelow(root_fd, name);
    if (fd < 0) {
      fprintf(err, "cannot create '%s': %s\n", EscapeName(name).c_str(),
              strerror(errno));
      result = 1;
      break;
    }
    bool ok =
        ReadEntry(bundle, entry, &buffer, [fd](const char* data, size_t n) {
          // write() may take fewer bytes than asked, so the loop goes on from where it stopped,
          // and it retries when a signal interrupted the call.
          while (n > 0) {
            ssize_t written = write(fd, data, n);
            if (written < 0) {
              if (errno == EINTR) {
                continue;
              }
              return false;
            }
            data += written;
            n -= static_cast<size_t>(written);
          }
          return true;
        });
    // Some file systems report a failed write only at close, so its result decides too.
    if (close(fd) != 0) {
      ok = false;
    }
    if (!ok) {
      fprintf(err, "cannot extract '%s'\n", EscapeName(name).c_str());
      result = 1;
      break;
    }
  }
  close(root_fd);
  return result;
}
