/*
 * Runs the assetpack program as a separate process and checks its exit code, its output and the
 * files it leaves. Assetpack builds the shell command, redirects both output streams into the
 * test's TempDir and returns them as a Result. Input comes either from a folder that the program
 * packs itself or from CraftedBundle and BundleBytes, which can produce bundles that pack would
 * not. The tests cover the round trip, damage, overlapping entries, missing digests, odd names and
 * links, and they expect a refused pack or extract to leave nothing behind.
 */
#include <sys/stat.h>
#include <xxhash.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/test_util.h"

namespace {

// Runs assetpack with |args| (test-made, no shell metacharacters beyond
// quoting); stdout and stderr land in files of |dir|.
struct Result {
  // Across these tests 0 means success, 1 a failure with the input or files, 2 wrong usage and 3
  // entries without a digest when --require-digests is given.
  int code;
  std::string out;
  std::string err;
};

// Each run overwrites stdout.txt and stderr.txt in |dir|, so their content is read into the Result
// before returning. Standard input is /dev/null, so the program can't wait for typing. |args| goes
// into the command as it is, and callers quote their own paths.
Result Assetpack(const TempDir& dir, const std::string& args) {
  const std::string out = dir.path() + "stdout.txt";
  const std::string err = dir.path() + "stderr.txt";
  int code =
      RunCommand(std::string(ASSETPACK_EMULATOR) + " '" + ASSETPACK_PATH +
                 "' " + args + " >'" + out + "' 2>'" + err + "' </dev/null");
  return {code, ReadFile(out), ReadFile(err)};
}

// Works only for paths without a single quote, which would end the quoting early.
std::string Quote(const std::string& path) {
  return "'" + path + "'";
}

// Gives the paths below |root|, folders included. |root| must end in a slash, or the names would
// start with one. They are sorted because the iterator's order is unspecified.
std::vector<std::string> FolderListing(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(root)) {
    names.push_back(entry.path().string().substr(root.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AssetpackTest, PackListVerifyExtractRoundTrip) {
  TempDir dir;
  const std::string www = dir.path() + "www/";
  // The size, 1572871 bytes, is odd, so the file does not end on a block boundary.
  std::string big(1536 * 1024 + 7, '\0');
  for (size_t i = 0; i < big.size(); ++i) {
    // Spreads varied byte values over the file, so that lost or swapped parts would show when the
    // extracted copy is compared.
    big[i] = static_cast<char>((i * 2654435761u) >> 13);
  }
  WriteFile(www + "index.html", "<h1>hi</h1>");
  WriteFile(www + "empty.txt", "");
  WriteFile(www + "m\xC3\xBAsica/canci\xC3\xB3n.txt", "la la");
  WriteFile(www + "media/big.bin", big);
  // A link that stays inside the folder is packed as a file of its own with the target's content.
  std::filesystem::create_symlink("index.html", www + "start.html");

  const std::string bundle = dir.path() + "assets.dat";
  Result pack = Assetpack(dir, "pack " + Quote(www) + " " + Quote(bundle));
  ASSERT_EQ(0, pack.code) << pack.err;
  EXPECT_EQ("", pack.err);  // no progress when not on a terminal

  Result list = Assetpack(dir, "list " + Quote(bundle));
  ASSERT_EQ(0, list.code) << list.err;
  const std::string big_size = std::to_string(big.size());
  // The columns are name, size and offset. Names are in byte order, so "media" comes before the
  // name whose second byte is 0xC3. Offsets add up the sizes before them: 0 + 11 = 11 for big.bin,
  // 11 + 1572871 = 1572882 for the next file and 5 more for start.html. The empty file takes no
  // room, so index.html also starts at 0.
  EXPECT_EQ(
      "empty.txt\t0\t0\n"
      "index.html\t11\t0\n"
      "media/big.bin\t" +
          big_size +
          "\t11\n"
          "m\xC3\xBAsica/canci\xC3\xB3n.txt\t5\t" +
          std::to_string(11 + big.size()) +
          "\n"
          "start.html\t11\t" +
          std::to_string(16 + big.size()) + "\n",
      list.out);

  Result verify = Assetpack(dir, "verify " + Quote(bundle));
  EXPECT_EQ(0, verify.code) << verify.err;
  // The empty file and the link count as checked too, so pack gives them digests as well.
  EXPECT_EQ("ok: 5 entries, 5 checked\n", verify.out);

  const std::string copy = dir.path() + "copy/";
  Result extract =
      Assetpack(dir, "extract " + Quote(bundle) + " " + Quote(copy));
  ASSERT_EQ(0, extract.code) << extract.err;
  EXPECT_EQ(big, ReadFile(copy + "media/big.bin"));
  EXPECT_EQ("la la", ReadFile(copy + "m\xC3\xBAsica/canci\xC3\xB3n.txt"));
  EXPECT_EQ("<h1>hi</h1>", ReadFile(copy + "start.html"));
  EXPECT_EQ("", ReadFile(copy + "empty.txt"));

  // The same folder always gives the same bytes.
  const std::string again = dir.path() + "again.dat";
  ASSERT_EQ(0, Assetpack(dir, "pack " + Quote(www) + " " + Quote(again)).code);
  EXPECT_EQ(ReadFile(bundle), ReadFile(again));
}

TEST(AssetpackTest, OneSmallFileGivesTheDocumentedLayout) {
  TempDir dir;
  WriteFile(dir.path() + "www/a.txt", "abc");
  const std::string bundle = dir.path() + "assets.dat";
  ASSERT_EQ(0, Assetpack(dir, "pack " + Quote(dir.path() + "www") + " " +
                                  Quote(bundle))
                   .code);
  const std::string bytes = ReadFile(bundle);
  ASSERT_EQ(89u, bytes.size());
  // Everything but the digest in |extra| (offsets 71-78) is as documented.
  const std::string expected_head =
      BundleBytes().Header().Chunk("blob", "abc").bytes();
  // The header takes 16 bytes, the chunk head 12 and the data 3, which makes 31.
  EXPECT_EQ(expected_head, bytes.substr(0, 31));
  const uint64_t digest = XXH64("abc", 3, 0);
  // The entry starts at 31 + 12 + 4 = 47, after the directory's chunk head and count, and fills
  // the remaining 42 bytes. The digest is XXH64 with seed 0 over the file's content.
  EXPECT_EQ(DirectoryEntry("a.txt", 0, 3, digest), bytes.substr(47));
  // The chunk size 46 is the 4-byte count plus the 42-byte entry.
  EXPECT_EQ(BundleBytes().Text("fdir").U64(46).U32(1).bytes(),
            bytes.substr(31, 16));
}

TEST(AssetpackTest, VerifyFindsDamage) {
  TempDir dir;
  WriteFile(dir.path() + "www/one.txt", "first file");
  WriteFile(dir.path() + "www/two.txt", "second file");
  const std::string bundle = dir.path() + "assets.dat";
  ASSERT_EQ(0, Assetpack(dir, "pack " + Quote(dir.path() + "www") + " " +
                                  Quote(bundle))
                   .code);
  std::string bytes = ReadFile(bundle);
  // one.txt has 10 bytes at 28 to 37 and two.txt 11 bytes at 38 to 48, so byte 40 is the third of
  // two.txt. Header and directory stay intact, which leaves the digest as the only thing that can
  // reveal the change.
  bytes[28 + 12] ^= 1;  // inside two.txt's data
  WriteFile(bundle, bytes);
  Result verify = Assetpack(dir, "verify " + Quote(bundle));
  EXPECT_EQ(1, verify.code);
  EXPECT_NE(std::string::npos, verify.err.find("digest mismatch: 'two.txt'"))
      << verify.err;
  // The undamaged file must not be named.
  EXPECT_EQ(std::string::npos, verify.err.find("one.txt"));

  // Now the format tag itself is broken, so opening fails before any digest is compared.
  bytes[0] = 'X';
  WriteFile(bundle, bytes);
  verify = Assetpack(dir, "verify " + Quote(bundle));
  EXPECT_EQ(1, verify.code);
  EXPECT_EQ("bad format\n", verify.err);

  WriteFile(bundle, BundleBytes().Header().bytes());
  EXPECT_EQ("missing blob chunk\n",
            Assetpack(dir, "verify " + Quote(bundle)).err);
}

// A bundle over |blob| with the given entries, in this order.
std::string CraftedBundle(const std::string& blob,
                          const std::vector<std::string>& entries) {
  // Takes the entries as they are, without checking order, overlap or digests, so that tests can
  // describe bundles that are wrong on purpose.
  BundleBytes directory;
  directory.U32(static_cast<uint32_t>(entries.size()));
  for (const std::string& entry : entries) {
    directory.Text(entry);
  }
  return BundleBytes()
      .Header()
      .Chunk("blob", blob)
      .Chunk("fdir", directory.bytes())
      .bytes();
}

TEST(AssetpackTest, VerifyAndExtractRefuseEntriesThatShareBytes) {
  const std::string blob(64, 'x');
  // An entry covers the bytes from its offset up to, but not including, offset + size. Size 11 at
  // 0 ends with byte 10, where "b" starts, so they share one byte. In the long case "a" covers 0
  // to 39 and meets both others, and the first pair is reported. The sound case has 0 to 9, 10 to
  // 19 and 30 to 63; its empty entries sit at 5, inside "a", but cover no bytes.
  const struct {
    const char* description;
    std::vector<std::string> entries;
    const char* error;  // null: sound
  } cases[] = {
      {"the same bytes twice",
       {DirectoryEntry("a.txt", 0, 64), DirectoryEntry("b.txt", 0, 64)},
       "entries overlap: 'a.txt' and 'b.txt'\n"},
      {"one inside another",
       {DirectoryEntry("big", 0, 64), DirectoryEntry("small", 10, 5)},
       "entries overlap: 'big' and 'small'\n"},
      {"one byte shared",
       {DirectoryEntry("a", 0, 11), DirectoryEntry("b", 10, 20)},
       "entries overlap: 'a' and 'b'\n"},
      {"a long entry over a later pair",
       {DirectoryEntry("a", 0, 40), DirectoryEntry("b", 5, 5),
        DirectoryEntry("c", 30, 10)},
       "entries overlap: 'a' and 'b'\n"},
      {"back to back, with a gap and empty entries",
       {DirectoryEntry("a", 0, 10), DirectoryEntry("b", 10, 10),
        DirectoryEntry("c", 30, 34), DirectoryEntry("empty1", 5, 0),
        DirectoryEntry("empty2", 5, 0)},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    TempDir dir;
    const std::string bundle = dir.path() + "assets.dat";
    WriteFile(bundle, CraftedBundle(blob, c.entries));
    Result verify = Assetpack(dir, "verify " + Quote(bundle));
    const std::string target = dir.path() + "out/";
    Result extract =
        Assetpack(dir, "extract " + Quote(bundle) + " " + Quote(target));
    // Both commands must give the same message, and extract must refuse before it creates the
    // target folder.
    if (c.error) {
      EXPECT_EQ(1, verify.code);
      EXPECT_EQ(c.error, verify.err);
      EXPECT_EQ("", verify.out);
      EXPECT_EQ(1, extract.code);
      EXPECT_EQ(c.error, extract.err);
      EXPECT_FALSE(std::filesystem::exists(target));
    } else {
      // The crafted entries carry no digest, which is no error without --require-digests.
      EXPECT_EQ(0, verify.code) << verify.err;
      EXPECT_EQ(0, extract.code) << extract.err;
    }
  }
}

TEST(AssetpackTest, VerifySaysWhenEntriesCarryNoDigest) {
  TempDir dir;
  const std::string bundle = dir.path() + "assets.dat";
  const std::string blob = "abcdef";
  const uint64_t digest = XXH64("abc", 3, 0);
  // An entry made without a digest has 0 in its extra field, and verify counts it as carrying
  // none. Here "a" has one and "b" does not.
  const std::string half = CraftedBundle(
      blob, {DirectoryEntry("a", 0, 3, digest), DirectoryEntry("b", 3, 3)});
  const std::string none = CraftedBundle(
      blob, {DirectoryEntry("a", 0, 3), DirectoryEntry("b", 3, 3)});
  const std::string all =
      CraftedBundle(blob, {DirectoryEntry("a", 0, 3, digest),
                           DirectoryEntry("b", 3, 3, XXH64("def", 3, 0))});
  const struct {
    const std::string* bytes;
    const char* flag;
    int code;
    const char* out;
    const char* err;
  } cases[] = {
      {&half, "", 0,
       "ok: 2 entries, 1 checked; 1 carry no digest and were "
       "not checked\n",
       ""},
      {&none, "", 0,
       "ok: 2 entries, 0 checked; 2 carry no digest and were "
       "not checked\n",
       ""},
      {&all, "", 0, "ok: 2 entries, 2 checked\n", ""},
      {&half, "--require-digests ", 3, "", "1 of 2 entries carry no digest\n"},
      {&none, "--require-digests ", 3, "", "2 of 2 entries carry no digest\n"},
      {&all, "--require-digests ", 0, "ok: 2 entries, 2 checked\n", ""},
  };
  // The same three bundles run with and without the flag. Only the result for missing digests
  // changes, from a remark in the output with code 0 to an error with code 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + c.out + c.err);
    WriteFile(bundle, *c.bytes);
    Result verify =
        Assetpack(dir, "verify " + std::string(c.flag) + Quote(bundle));
    EXPECT_EQ(c.code, verify.code);
    EXPECT_EQ(c.out, verify.out);
    EXPECT_EQ(c.err, verify.err);
  }
  // A damaged bundle stays 1 with the flag.
  std::string damaged = all;
  // Changes the first data byte, which belongs to "a". Every entry has a digest here, so the
  // failure comes from the mismatch and not from the flag.
  damaged[28] ^= 1;
  WriteFile(bundle, damaged);
  EXPECT_EQ(1,
            Assetpack(dir, "verify --require-digests " + Quote(bundle)).code);
}

TEST(AssetpackTest, ListEscapesControlCharactersInNames) {
  // The listing has one line per entry with tabs between columns, so a raw newline or tab in a
  // name could pass for another entry or column. Valid UTF-8 text stays readable, while backslash
  // and quote get a backslash. Control characters without a short form become \xHH, among them
  // U+009B, stored as C2 9B. Bytes that are not valid UTF-8 are escaped one by one. The "c1" name
  // is joined from two literals because the digit 2 would otherwise be read as part of the hex
  // escape.
  const struct {
    std::string name;
    const char* shown;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"caf\xC3\xA9 \xE2\x82\xAC.txt", "caf\xC3\xA9 \xE2\x82\xAC.txt"},
      {"line\nfeed", "line\\nfeed"},
      {"tab\there", "tab\\there"},
      {"cr\rx", "cr\\rx"},
      {"back\\slash", "back\\\\slash"},
      {"quote'd", "quote\\'d"},
      {"\x1b[31mred", "\\x1B[31mred"},
      {"del\x7f", "del\\x7F"},
      {std::string("c1\xC2\x9B") + "2J", "c1\\xC2\\x9B2J"},
      {"bad\xFFutf8", "bad\\xFFutf8"},
      {"cut\xE2\x82", "cut\\xE2\\x82"},
      {"overlong\xC0\xAF", "overlong\\xC0\\xAF"},
      {"surrogate\xED\xA0\x80", "surrogate\\xED\\xA0\\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    TempDir dir;
    const std::string bundle = dir.path() + "assets.dat";
    WriteFile(bundle, CraftedBundle("x", {DirectoryEntry(c.name, 0, 1)}));
    Result list = Assetpack(dir, "list " + Quote(bundle));
    // Even names that are not valid UTF-8 are shown, not refused.
    EXPECT_EQ(0, list.code) << list.err;
    EXPECT_EQ(std::string(c.shown) + "\t1\t0\n", list.out);
  }
}

TEST(AssetpackTest, PackRefusesAndLeavesNoBundle) {
  struct Case {
    const char* description;
    // A plain function pointer, so the lambdas can't capture anything and get both folders as
    // arguments.
    void (*make)(const std::string& www, const std::string& outside);
    const char* message_part;
  };
  const Case cases[] = {
      {"name not UTF-8",
       [](const std::string& www, const std::string&) {
         WriteFile(www + "bad\xFF.txt", "x");
       },
       "not valid UTF-8"},
      {"link out of the folder",
       [](const std::string& www, const std::string& outside) {
         WriteFile(outside + "secret.txt", "x");
         std::filesystem::create_symlink(outside + "secret.txt",
                                         www + "secret.txt");
       },
       "link leads out of the folder"},
      {"dangling link",
       [](const std::string& www, const std::string&) {
         // Only the file's name is expected in the message.
         std::filesystem::create_symlink("nowhere", www + "gone.txt");
       },
       "gone.txt"},
      {"pipe",
       [](const std::string& www, const std::string&) {
         // Opening a pipe for reading normally blocks until a writer appears, so a pack that
         // simply opened it would hang here.
         mkfifo((www + "pipe").c_str(), 0644);
       },
       "not a regular file"},
      {"link loop",
       [](const std::string& www, const std::string&) {
         std::filesystem::create_directories(www + "sub");
         // The target is relative to sub, so the link leads back to www itself. It stays inside
         // the folder, and only following sub/up/sub/up shows that it has no end.
         std::filesystem::create_directory_symlink("..", www + "sub/up");
       },
       "link loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    TempDir dir;
    const std::string www = dir.path() + "www/";
    // A file that packs without trouble, so the refusal can only come from what the case adds.
    WriteFile(www + "index.html", "ok");
    c.make(www, dir.path() + "outside/");
    // The bundle has its own folder because stdout.txt and stderr.txt land directly in |dir| and
    // would appear in the listing below.
    const std::string bundle = dir.path() + "out/assets.dat";
    std::filesystem::create_directories(dir.path() + "out");
    WriteFile(bundle, "previous bundle");
    Result pack = Assetpack(dir, "pack " + Quote(www) + " " + Quote(bundle));
    EXPECT_EQ(1, pack.code);
    // rfind with position 0 can match only at the start, so 0 means the message begins with this
    // prefix.
    EXPECT_EQ(0u, pack.err.rfind("assetpack: ", 0)) << pack.err;
    EXPECT_NE(std::string::npos, pack.err.find(c.message_part)) << pack.err;
    // Exactly one newline: the error is a single line.
    EXPECT_EQ(1, std::count(pack.err.begin(), pack.err.end(), '\n'));
    // The earlier bundle is untouched and no temporary file is left.
    EXPECT_EQ("previous bundle", ReadFile(bundle));
    EXPECT_EQ(std::vector<std::string>{"assets.dat"},
              FolderListing(dir.path() + "out/"));
  }
}

TEST(AssetpackTest, ExtractRefusesNamesThatLeaveTheFolder) {
  // Covers climbing out directly or by way of a subfolder, an absolute path, a zero byte, a bare
  // ".." and a name that ends in a slash. The zero-byte name needs its length of 3, or the string
  // would stop after "a".
  const std::string names[] = {
      "../evil.txt",          "/tmp/abs.txt", "a/../../b.txt",
      std::string("a\0b", 3), "..",           "dir/"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string bundle = dir.path() + "assets.dat";
    // The harmless entry comes first, so a program that checked names one at a time while writing
    // would already have created fine.txt.
    WriteFile(bundle,
              BundleBytes()
                  .Header()
                  .Chunk("blob", "xy")
                  .Chunk("fdir", BundleBytes()
                                     .U32(2)
                                     .Text(DirectoryEntry("fine.txt", 0, 1))
                                     .Text(DirectoryEntry(name, 1, 1))
                                     .bytes())
                  .bytes());
    // The target lies two folders down, so "../evil.txt" would land in inner/, still within the
    // TempDir where the test can look for it.
    const std::string target = dir.path() + "inner/target/";
    Result extract =
        Assetpack(dir, "extract " + Quote(bundle) + " " + Quote(target));
    EXPECT_EQ(1, extract.code);
    EXPECT_EQ(0u, extract.err.rfind("refusing to extract: ", 0)) << extract.err;
    // Nothing at all was written.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "inner/evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "evil.txt"));
  }
}

TEST(AssetpackTest, ExtractNeverFollowsALinkOut) {
  TempDir dir;
  const std::string bundle = dir.path() + "assets.dat";
  WriteFile(bundle,
            BundleBytes()
                .Header()
                .Chunk("blob", "x")
                .Chunk("fdir", BundleBytes()
                                   .U32(1)
                                   .Text(DirectoryEntry("sub/file.txt", 0, 1))
                                   .bytes())
                .bytes());
  const std::string target = dir.path() + "target/";
  std::filesystem::create_directories(target);
  std::filesystem::create_directories(dir.path() + "elsewhere");
  // The entry's name is harmless; the danger is the link already waiting in the target. Checking
  // names alone would therefore not be enough, and the refusal has to come when the file is
  // created.
  std::filesystem::create_directory_symlink(dir.path() + "elsewhere",
                                            target + "sub");
  Result extract =
      Assetpack(dir, "extract " + Quote(bundle) + " " + Quote(target));
  EXPECT_EQ(1, extract.code);
  EXPECT_EQ(0u, extract.err.rfind("cannot create 'sub/file.txt'", 0))
      << extract.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "elsewhere/file.txt"));
}

TEST(AssetpackTest, UsageErrors) {
  TempDir dir;
  // No command, a missing argument and an unknown command all count as wrong usage.
  EXPECT_EQ(2, Assetpack(dir, "").code);
  EXPECT_EQ(2, Assetpack(dir, "pack only-one").code);
  EXPECT_EQ(2, Assetpack(dir, "unpack a b").code);
  Result missing = Assetpack(dir, "list " + Quote(dir.path() + "none.dat"));
  // The command line is correct here, so a bundle that doesn't exist gives 1 and the system's
  // reason.
  EXPECT_EQ(1, missing.code);
  EXPECT_NE(std::string::npos, missing.err.find("No such file"));
}

}  // namespace
