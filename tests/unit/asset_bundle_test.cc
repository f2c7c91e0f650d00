/*
 * Opens asset bundles built in memory and checks what AssetBundle finds, where it places the data
 * and how it refuses damaged input. Blob and Fdir make the two chunks a bundle needs, BundleBytes
 * puts the header in front, and MemoryBundle turns the bytes into a stream that OpenFile reads.
 * Offsets in directory entries count from the start of the blob data, and GetDataOffset turns them
 * into positions in the file. The stream belongs to the test, so it has to stay open as long as
 * the bundle reads from it.
 */
#include "cefwrapper/assets/asset_bundle.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/test_util.h"

namespace {

// The one-file bundle (a.txt holding "abc") as the format documents it.
const unsigned char kExampleBundle[89] = {
    0x6E, 0x36, 0x61, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
    0x00, 0x00, 0x00, 0x00, 0x62, 0x6C, 0x6F, 0x62, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x63, 0x66, 0x64, 0x69, 0x72, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2E, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05,
    0x61, 0x2E, 0x74, 0x78, 0x74};

// Passes the length explicitly because the array is full of zero bytes; a string built from the
// pointer alone would end after the first four.
std::string ExampleBytes() {
  return std::string(reinterpret_cast<const char*>(kExampleBundle),
                     sizeof(kExampleBundle));
}

// Bundle bytes in an anonymous temporary file, opened as the program does.
class MemoryBundle {
 public:
  // Writes the bytes at once and keeps their count, since OpenFile is told the bundle's size.
  // Empty input gives an empty stream and size 0, which the "empty file" case uses.
  explicit MemoryBundle(const std::string& bytes) : size_(bytes.size()) {
    stream_ = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), stream_);
    fflush(stream_);
  }
  // Closing also deletes the temporary file. A bundle opened on this stream must not read from it
  // afterwards.
  ~MemoryBundle() { fclose(stream_); }

  // Rewinds first because the constructor's write, or an earlier Open, leaves the position
  // elsewhere. That also lets one object be opened several times.
  void Open(AssetBundle* bundle) {
    rewind(stream_);
    bundle->OpenFile(stream_, size_);
  }
  FILE* stream() const { return stream_; }

 private:
  size_t size_;
  FILE* stream_;
};

// The chunk is a 4-byte tag, an 8-byte size and the data, so Blob("abc") is 15 bytes long.
std::string Blob(const std::string& data) {
  return BundleBytes().Chunk("blob", data).bytes();
}

// The directory is a 4-byte entry count followed by the entries back to back. One entry for
// "a.txt" takes 42 bytes, 37 fixed and 5 for the name, which makes the chunk size 46 (0x2E in the
// example).
std::string Fdir(const std::vector<std::string>& entries) {
  BundleBytes directory;
  directory.U32(static_cast<uint32_t>(entries.size()));
  for (const std::string& entry : entries) {
    directory.Text(entry);
  }
  return BundleBytes().Chunk("fdir", directory.bytes()).bytes();
}

TEST(AssetBundleTest, OpensTheDocumentedExample) {
  // The builder reproduces the documented bytes exactly.
  std::string built = BundleBytes()
                          .Header()
                          .Text(Blob("abc"))
                          .Text(Fdir({DirectoryEntry("a.txt", 0, 3)}))
                          .bytes();
  // Stops the test on a mismatch, because the other tests rely on the same builders to make their
  // input.
  ASSERT_EQ(ExampleBytes(), built);

  MemoryBundle memory(ExampleBytes());
  AssetBundle bundle;
  memory.Open(&bundle);
  EntryInfo info = bundle.Find("a.txt");
  EXPECT_TRUE(info.found);
  EXPECT_EQ(0u, info.offset);
  EXPECT_EQ(3u, info.size);
  EXPECT_EQ(0u, info.extra);
  EXPECT_EQ(0, info.compression);
  // The blob data starts after the 16-byte header and the 12-byte chunk head: 16 + 12 = 28.
  EXPECT_EQ(28u, bundle.GetDataOffset(0));
  EXPECT_EQ(memory.stream(), bundle.GetFile());

  char content[4] = {};
  // Reads through the stream the bundle hands out, which shows that the computed position really
  // leads to the content.
  ASSERT_EQ(0, fseeko64(bundle.GetFile(), bundle.GetDataOffset(info.offset),
                        SEEK_SET));
  ASSERT_EQ(3u, fread(content, 1, 3, bundle.GetFile()));
  EXPECT_STREQ("abc", content);
}

TEST(AssetBundleTest, LookupIsExactBytes) {
  MemoryBundle memory(ExampleBytes());
  AssetBundle bundle;
  memory.Open(&bundle);
  // Each name differs from "a.txt" only in case, a leading slash, a trailing space or missing
  // characters. There is no normalising and no prefix match, and a miss reports size 0.
  for (const char* miss : {"A.txt", "/a.txt", "a.txt ", "", "a.tx"}) {
    EntryInfo info = bundle.Find(miss);
    EXPECT_FALSE(info.found) << miss;
    EXPECT_EQ(0u, info.size) << miss;
  }
}

TEST(AssetBundleTest, ChunkOrderAndUnknownChunksDoNotMatter) {
  const std::string blob = Blob("hello");
  // Offset 1 is deliberately not 0, so the entry covers "ello" and a lookup that ignored the
  // offset would fail.
  const std::string fdir = Fdir({DirectoryEntry("h.txt", 1, 4)});
  const std::string other = BundleBytes().Chunk("zzzz", "ignored").bytes();
  const std::string layouts[] = {
      blob + fdir,
      fdir + blob,
      other + blob + fdir,
      blob + other + fdir,
      fdir + blob + other,
      // A second blob chunk is skipped: the first is the data area.
      blob + Blob("xxxxxxxxxx") + fdir,
  };
  for (const std::string& chunks : layouts) {
    MemoryBundle memory(BundleBytes().Header().Text(chunks).bytes());
    AssetBundle bundle;
    memory.Open(&bundle);
    EntryInfo info = bundle.Find("h.txt");
    ASSERT_TRUE(info.found);
    // Works out the expected position from the layout itself: the header, then the first "blob"
    // tag, then its 12-byte head. With blob first this is 16 + 0 + 12 = 28; with the 19-byte
    // "zzzz" chunk before it, 16 + 19 + 12 = 47.
    const size_t blob_data =
        BundleBytes().Header().bytes().size() + chunks.find("blob") + 12;
    EXPECT_EQ(blob_data + 1, bundle.GetDataOffset(info.offset));
  }
}

// One damaged bundle and the exact error it must give. In the table, range_error goes together
// with "bundle read error", the message for data that ends too early; the other cases are bundles
// that can be read but break a rule.
struct FailureCase {
  const char* description;
  std::string bytes;
  const char* message;
  bool range_error;  // std::range_error rather than std::runtime_error
};

// Most cases start from sound parts and break one thing, so the message shows which check fired.
// Where sizes are near the limit of 64 bits, the numbers are picked so that a plain sum would wrap
// round and look valid.
std::vector<FailureCase> FailureCases() {
  const std::string header = BundleBytes().Header().bytes();
  const std::string blob3 = Blob("abc");
  const std::string good_entry = DirectoryEntry("a.txt", 0, 3);
  // Adding to values near this limit wraps. Offset kMax plus size 4 gives 3, just the blob's size,
  // and offset 2 plus size kMax - 1 gives 0, so a check on the sum would accept both. Likewise a
  // chunk at 28 with size kMax - 4 would seem to end at 23, inside the 31-byte file.
  const uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // For the huge name length, substr(0, 33) keeps the fixed fields before the 4-byte length, which
  // is then replaced. The last case keeps 20 of an entry's 42 bytes and puts another chunk behind
  // it, so the file goes on although the directory has ended.
  return {
      {"empty file", "", "bundle read error", true},
      {"magic in the other byte order",
       BundleBytes().Text("ba6n").U32(0).U32(16).U32(0).bytes(), "bad format",
       false},
      {"version 1", BundleBytes().Text("n6ab").U32(1).U32(16).U32(0).bytes(),
       "unsupported version", false},
      {"cut after the version", BundleBytes().Text("n6ab").U32(0).bytes(),
       "bundle read error", true},
      {"flags set", BundleBytes().Text("n6ab").U32(0).U32(16).U32(1).bytes(),
       "invalid flags", false},
      {"header only", header, "missing blob chunk", false},
      {"chunk list beyond the end",
       BundleBytes().Text("n6ab").U32(0).U32(4096).U32(0).bytes(),
       "missing blob chunk", false},
      {"no directory", header + blob3, "missing fdir chunk", false},
      {"one byte after the last chunk",
       header + blob3 + Fdir({good_entry}) + "x", "bundle read error", true},
      {"chunk one byte longer than the file",
       BundleBytes().Header().Text("blob").U64(4).Text("abc").bytes(),
       "bad chunk", false},
      {"chunk size near 2^64",
       BundleBytes().Header().Text("blob").U64(kMax - 4).Text("abc").bytes(),
       "bad chunk", false},
      {"reserved word set",
       header + blob3 + Fdir({DirectoryEntry("a.txt", 0, 3, 0, 0, 1)}),
       "bad file entry", false},
      {"entry one byte past the blob",
       header + blob3 + Fdir({DirectoryEntry("a.txt", 1, 3)}), "bad file entry",
       false},
      {"entry offset near 2^64 (no wrap-around)",
       header + blob3 + Fdir({DirectoryEntry("a.txt", kMax, 4)}),
       "bad file entry", false},
      {"entry size near 2^64 (no wrap-around)",
       header + blob3 + Fdir({DirectoryEntry("a.txt", 2, kMax - 1)}),
       "bad file entry", false},
      {"compression 1",
       header + blob3 + Fdir({DirectoryEntry("a.txt", 0, 3, 0, 1)}),
       "bad file compression", false},
      {"huge name length",
       header + blob3 +
           BundleBytes()
               .Chunk("fdir",
                      BundleBytes()
                          .U32(1)
                          .Text(DirectoryEntry("a.txt", 0, 3).substr(0, 33))
                          .U32(0xFFFFFFF0u)
                          .Text("a.txt")
                          .bytes())
               .bytes(),
       "bundle read error", true},
      {"count larger than the directory",
       header + blob3 +
           BundleBytes()
               .Chunk("fdir",
                      BundleBytes().U32(0xFFFFFFFFu).Text(good_entry).bytes())
               .bytes(),
       "bundle read error", true},
      {"entry cut by the end of the directory",
       header + blob3 +
           BundleBytes()
               .Chunk(
                   "fdir",
                   BundleBytes().U32(1).Text(good_entry.substr(0, 20)).bytes())
               .bytes() +
           blob3,
       "bundle read error", true},
  };
}

TEST(AssetBundleTest, RefusesDamagedBundlesWithTheirMessage) {
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.description);
    MemoryBundle memory(c.bytes);
    AssetBundle bundle;
    // std::range_error derives from std::runtime_error, so its handler has to come first; in the
    // other order the second handler would never run.
    try {
      memory.Open(&bundle);
      ADD_FAILURE() << "opened";
    } catch (const std::range_error& e) {
      EXPECT_TRUE(c.range_error);
      EXPECT_STREQ(c.message, e.what());
    } catch (const std::runtime_error& e) {
      EXPECT_FALSE(c.range_error);
      EXPECT_STREQ(c.message, e.what());
    }
  }
}

TEST(AssetBundleTest, EntryBoundsAtTheEdgeOfTheBlob) {
  // An entry may end exactly at the blob's end. With 3 bytes of data, 3 + 0, 0 + 3 and 2 + 1 all
  // come to 3 and are accepted, including the empty entry that starts at the end.
  MemoryBundle memory(BundleBytes()
                          .Header()
                          .Text(Blob("abc"))
                          .Text(Fdir({DirectoryEntry("empty", 3, 0),
                                      DirectoryEntry("whole", 0, 3),
                                      DirectoryEntry("tail", 2, 1)}))
                          .bytes());
  AssetBundle bundle;
  memory.Open(&bundle);
  EXPECT_TRUE(bundle.Find("empty").found);
  EXPECT_EQ(3u, bundle.Find("whole").size);
  EXPECT_EQ(2u, bundle.Find("tail").offset);
}

TEST(AssetBundleTest, FailedDirectoryKeepsEarlierEntries) {
  // The third entry has compression 2, which is refused. The two before it have been stored by
  // then, and the fourth is never reached.
  MemoryBundle memory(
      BundleBytes()
          .Header()
          .Text(Blob("abcdef"))
          .Text(Fdir({DirectoryEntry("one", 0, 1), DirectoryEntry("two", 1, 1),
                      DirectoryEntry("three", 2, 1, 0, 2),
                      DirectoryEntry("four", 3, 1)}))
          .bytes());
  AssetBundle bundle;
  EXPECT_THROW(memory.Open(&bundle), std::runtime_error);
  EXPECT_TRUE(bundle.Find("one").found);
  EXPECT_TRUE(bundle.Find("two").found);
  EXPECT_FALSE(bundle.Find("three").found);
  EXPECT_FALSE(bundle.Find("four").found);
  // A failed open still hands out the stream it was given.
  EXPECT_EQ(memory.stream(), bundle.GetFile());
}

TEST(AssetBundleTest, FirstEntryOfANameWins) {
  // The two entries differ in offset, size and extra, so the checks would notice if the second
  // replaced the first or only part of it.
  MemoryBundle memory(BundleBytes()
                          .Header()
                          .Text(Blob("abcdef"))
                          .Text(Fdir({DirectoryEntry("same", 1, 2, 7),
                                      DirectoryEntry("same", 3, 3, 9)}))
                          .bytes());
  AssetBundle bundle;
  memory.Open(&bundle);
  EntryInfo info = bundle.Find("same");
  EXPECT_EQ(1u, info.offset);
  EXPECT_EQ(2u, info.size);
  EXPECT_EQ(7u, info.extra);
  EXPECT_EQ(1u, bundle.files().size());
}

TEST(AssetBundleTest, LifecycleOfOpenClearAndReopen) {
  AssetBundle bundle;
  try {
    bundle.GetFile();
    ADD_FAILURE() << "GetFile before OpenFile";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("wrong read mode", e.what());
  }
  // Before any open a lookup is simply a miss, while GetFile throws.
  EXPECT_FALSE(bundle.Find("a.txt").found);

  MemoryBundle memory(ExampleBytes());
  memory.Open(&bundle);
  memory.Open(&bundle);  // again, on the rewound stream
  // Reading the same directory a second time leaves one entry, not two.
  EXPECT_EQ(1u, bundle.files().size());
  EXPECT_TRUE(bundle.Find("a.txt").found);

  bundle.Clear();
  EXPECT_FALSE(bundle.Find("a.txt").found);
}

TEST(AssetBundleTest, ReadsFromARealFile) {
  TempDir dir;
  const std::string path = dir.path() + "assets.dat";
  WriteFile(path, ExampleBytes());
  // Declared before the bundle, so the file is closed only after the bundle is destroyed.
  std::unique_ptr<FILE, decltype(&fclose)> file(fopen(path.c_str(), "rb"),
                                                &fclose);
  ASSERT_TRUE(file);
  AssetBundle bundle;
  bundle.OpenFile(file.get(), sizeof(kExampleBundle));
  EXPECT_TRUE(bundle.Find("a.txt").found);

  // A size larger than the file: the reader trusts it and fails on the read.
  std::unique_ptr<FILE, decltype(&fclose)> again(fopen(path.c_str(), "rb"),
                                                 &fclose);
  AssetBundle longer;
  try {
    // Twelve bytes is the size of a chunk head, so by the stated size one more chunk would fit.
    // The read goes ahead and the stream runs out, which gives "file read error" and not the
    // "bundle read error" of a bundle whose stated size is too short.
    longer.OpenFile(again.get(), sizeof(kExampleBundle) + 12);
    ADD_FAILURE() << "opened";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("file read error", e.what());
  }
}

}  // namespace
