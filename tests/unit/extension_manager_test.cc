/*
 * Runs a real ExtensionManager on folders of small shared libraries copied in under chosen names.
 * The libraries log the calls they get to the file named by EXT_TEST_LOG, and texts for the page
 * go through RecordSend into g_sent, so the tests compare these two records with what should have
 * happened. A test makes the folder, adds fixtures, calls Load and then works through manager_ or
 * the host objects the fixtures hand out. Load order follows the folder's listing, so tests that
 * depend on it ask ListingOrder.
 */
#include "cefwrapper/extensions/extension_manager.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/test_util.h"

namespace {

// Texts handed to the page, in order. Extensions' threads add to it too.
std::mutex g_sent_lock;
// Tests read this without the lock, so an extension's thread must have finished sending before
// they look.
std::vector<std::string> g_sent;

// Copies the text, so the manager's pointer has to stay valid only during the call.
void RecordSend(const char* text) {
  std::lock_guard<std::mutex> lock(g_sent_lock);
  g_sent.push_back(text);
}

// A newline at the end of the text adds no empty last entry, and an empty text gives no lines, so
// the size of the result is the number of lines written.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// A folder of extensions plus the call log they write.
class ExtensionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = dir_.path() + "calls.log";
    // The fixtures are separate libraries and learn the log's path from the environment, so it has
    // to be set before any of them is loaded.
    setenv("EXT_TEST_LOG", log_.c_str(), 1);
    // The vector is global and outlives the fixture object, so texts from an earlier test would
    // otherwise still be in it.
    g_sent.clear();
  }
  void TearDown() override {
    // Stays null in a test that never calls Load. Unloading comes before the variable is cleared
    // because extensions still log while they are destroyed and closed.
    if (manager_) {
      manager_->UnloadExtensions();
    }
    unsetenv("EXT_TEST_LOG");
  }

  // Copies fixture |fixture| (e.g. "ext_a") into the folder as |name|.
  void Add(const std::string& fixture, const std::string& name) {
    // Without copy options this throws when the target name exists already or the folder is
    // missing, so SetUpFolder has to run first and each name can be added once.
    std::filesystem::copy_file(std::string(FIXTURE_DIR) + "/" + fixture + ".so",
                               folder() + name);
  }
  // Ends in a slash, so file names are appended to it directly.
  std::string folder() const { return dir_.path() + "app/"; }

  // Loads the folder, returning what the manager wrote to standard error.
  std::string Load() {
    // A second Load in the same test replaces the earlier manager, and manager_ then refers to the
    // new one only.
    manager_ = std::make_unique<ExtensionManager>(
        folder(), folder() + "www/", dir_.path() + "data/", &RecordSend);
    // Capturing starts after construction, so the returned text holds what loading itself wrote.
    testing::internal::CaptureStderr();
    manager_->LoadExtensions();
    return testing::internal::GetCapturedStderr();
  }

  std::vector<std::string> Calls() const { return Lines(ReadFile(log_)); }

  // The names of matching files in the order the folder lists them.
  std::vector<std::string> ListingOrder(const std::vector<std::string>& of) {
    // readdir promises no order, and it can differ between file systems. Reading the same
    // unchanged folder again gives the order the manager met, which tests use to build their
    // expectations.
    std::vector<std::string> order;
    // The folder must exist here, since the result is passed to readdir unchecked.
    DIR* dir = opendir(folder().c_str());
    while (struct dirent* entry = readdir(dir)) {
      if (std::find(of.begin(), of.end(), entry->d_name) != of.end()) {
        order.push_back(entry->d_name);
      }
    }
    closedir(dir);
    return order;
  }

  // Function |symbol| of the loaded extension file |name|, or null.
  template <typename Function>
  Function* FunctionOf(const std::string& name, const char* symbol) {
    // RTLD_NOLOAD gives a handle only if the library is loaded already. The test thus reaches the
    // very instance the manager loaded, with its state, and gets null if the manager skipped the
    // file.
    void* handle = dlopen((folder() + name).c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(nullptr, handle) << name;
    if (!handle) {
      return nullptr;
    }
    // The pointer stays usable only as long as the manager keeps the library loaded, so it must
    // not be called after UnloadExtensions.
    auto* function = reinterpret_cast<Function*>(dlsym(handle, symbol));
    dlclose(handle);  // drops only the reference taken here
    EXPECT_NE(nullptr, function) << symbol;
    return function;
  }

  // The host object that extension file |name| received.
  WrapperExtHost* HostOf(const std::string& name) {
    // FunctionOf has already recorded a failure when it returns null. Callers still have to check
    // the result before they use the host.
    auto* get_host = FunctionOf<WrapperExtHost*()>(name, "TestExtensionHost");
    return get_host ? get_host() : nullptr;
  }

  // Kept out of SetUp so that a test can also run with no folder at all.
  void SetUpFolder() { std::filesystem::create_directories(folder()); }

  // Declared before manager_, so the manager is destroyed first, while the folder object it was
  // loaded from still exists.
  TempDir dir_;
  std::string log_;
  std::unique_ptr<ExtensionManager> manager_;
};

TEST_F(ExtensionManagerTest, LoadsMatchingFilesAndUnloadsInLoadOrder) {
  SetUpFolder();
  Add("ext_a", "a.ext.so");
  Add("ext_b", "B.EXT.SO");
  // From here on nothing may load: the suffix is not last, ".ext" is missing, no name stands
  // before the suffix, the entry is a folder, or it is a symbolic link. A followed link would show
  // up as an additional call in the log.
  Add("ext_c", "c.ext.so.bak");
  Add("ext_c", "d.so");
  Add("ext_c", ".ext.so");
  std::filesystem::create_directories(folder() + "e.ext.so");
  std::filesystem::create_symlink(folder() + "a.ext.so",
                                  folder() + "link.ext.so");

  // The entries that do not qualify are passed over without an error line.
  EXPECT_EQ("", Load());
  const std::vector<std::string> order = ListingOrder({"a.ext.so", "B.EXT.SO"});
  ASSERT_EQ(2u, order.size());
  // Only two orders are possible, so the first listed name settles which letter each expected log
  // line starts with.
  const std::string first = order[0] == "a.ext.so" ? "a" : "b";
  const std::string second = first == "a" ? "b" : "a";

  // Only b asked for version 2, so only b hears that loading is over.
  std::vector<std::string> expected = {first + ":WrapperExtInit registered=1",
                                       second + ":WrapperExtInit registered=1",
                                       "b:OnExtensionsLoaded"};
  EXPECT_EQ(expected, Calls());
  // The ids come back sorted, whatever the load order was.
  EXPECT_EQ((std::vector<std::string>{"a", "b"}),
            manager_->GetRegisteredComponentIds());

  manager_->NotifyHostReady();
  manager_->UnloadExtensions();
  // Unloading finishes one extension, both Destroy and closing its library, before it starts on
  // the next, and it goes in load order rather than in reverse.
  expected.insert(
      expected.end(),
      {first + ":OnHostReady", second + ":OnHostReady", first + ":Destroy",
       first + ":closed", second + ":Destroy", second + ":closed"});
  EXPECT_EQ(expected, Calls());
  EXPECT_TRUE(manager_->GetRegisteredComponentIds().empty());
}

TEST_F(ExtensionManagerTest, BrokenFilesAreReportedAndSkipped) {
  SetUpFolder();
  WriteFile(folder() + "x.ext.so", "not a library\n");
  Add("ext_nosym", "nosym.ext.so");
  Add("ext_null", "null.ext.so");
  Add("ext_a", "a.ext.so");

  // Two lines for three bad files: the one whose init function returns nothing is dropped without
  // a message.
  const std::vector<std::string> errors = Lines(Load());
  ASSERT_EQ(2u, errors.size());
  const std::string bad_elf = "Error loading '" + folder() + "x.ext.so': ";
  const std::string no_symbol = "Error loading symbol 'WrapperExtInit': ";
  // One bit for each kind of error, 1 for the unreadable file and 2 for the missing symbol. The
  // lines may come in either order, and 3 at the end means that both were seen.
  int seen = 0;
  for (const std::string& line : errors) {
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    if (line.rfind(bad_elf, 0) == 0) {
      EXPECT_GT(line.size(), bad_elf.size());  // the loader's reason follows
      seen |= 1;
    } else if (line.rfind(no_symbol, 0) == 0) {
      EXPECT_NE(std::string::npos,
                line.find("WrapperExtInit", no_symbol.size()));
      seen |= 2;
    }
  }
  EXPECT_EQ(3, seen) << errors[0] << "\n" << errors[1];

  // The refusing extension is closed silently; the id it took is gone.
  const std::vector<std::string> calls = Calls();
  EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(),
                                   "null:WrapperExtInit registered=1"));
  EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "null:closed"));
  EXPECT_EQ(calls.end(),
            std::find(calls.begin(), calls.end(), "null:OnExtensionsLoaded"));
  EXPECT_EQ(std::vector<std::string>{"a"},
            manager_->GetRegisteredComponentIds());
  // The message is well formed, so the unchanged log shows that no extension is left to receive
  // it.
  manager_->HandleExtensionMessage(
      {{"componentId", "ghost"}, {"messageId", "m"}, {"params", {1}}});
  EXPECT_EQ(Calls(), calls);
}

TEST_F(ExtensionManagerTest, MissingFolderAndEmptyFolder) {
  // Loading from a missing folder prints one line with the system's reason and does not throw.
  EXPECT_EQ("Error opening directory: No such file or directory\n", Load());
  EXPECT_TRUE(Calls().empty());

  SetUpFolder();
  WriteFile(folder() + "readme.txt", "x");
  // The same test loads again now that the folder exists. A file with another name is neither
  // loaded nor reported.
  EXPECT_EQ("", Load());
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ExtensionManagerTest, FirstToRegisterAnIdKeepsIt) {
  SetUpFolder();
  Add("ext_a", "a.ext.so");
  Add("ext_dup", "dup.ext.so");
  Add("ext_c", "c.ext.so");
  Load();
  const std::vector<std::string> order =
      ListingOrder({"a.ext.so", "dup.ext.so"});
  // Both fixtures ask for the id "a", and whichever the folder lists first gets it.
  const std::string winner = order[0] == "a.ext.so" ? "a" : "dup";
  const std::string loser = winner == "a" ? "dup" : "a";
  const std::vector<std::string> calls = Calls();
  EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(),
                                   winner + ":WrapperExtInit registered=1"));
  EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(),
                                   loser + ":WrapperExtInit registered=0"));
  // The refused extension adds no second "a", and the unrelated "c" is registered as usual.
  EXPECT_EQ((std::vector<std::string>{"a", "c"}),
            manager_->GetRegisteredComponentIds());

  // Page messages for "a" reach the winner only.
  manager_->HandleExtensionMessage(
      {{"componentId", "a"}, {"messageId", "ping"}, {"params", nullptr}});
  // Only the last log line is compared, so it is this message, with its empty array, that must
  // have arrived. The empty array reaches the extension as a count of 0 and a null pointer.
  manager_->HandleExtensionMessage({{"componentId", "a"},
                                    {"messageId", "ping"},
                                    {"params", nlohmann::json::array()}});
  EXPECT_EQ(winner + ":OnMessage ping count=0 params=null async=-1",
            Calls().back());
}

TEST_F(ExtensionManagerTest, PageMessagesReachTheExtension) {
  SetUpFolder();
  Add("ext_a", "a.ext.so");
  Load();
  struct Case {
    const char* message;
    const char* call;  // the logged OnMessage, or null for none
  };
  const Case cases[] = {
      {R"({"type":"extension-message","componentId":"a","messageId":"m",
           "asyncId":7,"params":[true,2,"text",null,[1]]})",
       "a:OnMessage m count=5 params=set async=7 [Boolean 1] [Number 2] "
       "[String text] [Null 0] [Null 0]"},
      {R"({"componentId":"a","messageId":"m","params":[false,{}]})",
       "a:OnMessage m count=2 params=set async=-1 [Boolean 0] [Null 0]"},
      {R"({"componentId":"a","messageId":"m","asyncId":"7","params":[2.5]})",
       "a:OnMessage m count=1 params=set async=-1 [Number 2.5]"},
      {R"({"componentId":"a","messageId":"m","asyncId":1.5,"params":[]})",
       "a:OnMessage m count=0 params=null async=1.5"},
      {R"({"componentId":"a","messageId":"m","params":["cut\u0000here"]})",
       "a:OnMessage m count=1 params=set async=-1 [String cut]"},
      {R"({"componentId":"a","messageId":"m","params":{"x":1}})", nullptr},
      {R"({"componentId":"a","messageId":"m"})", nullptr},
      {R"({"componentId":"a","messageId":"","params":[]})", nullptr},
      {R"({"componentId":"a","messageId":5,"params":[]})", nullptr},
      {R"({"componentId":"b","messageId":"m","params":[]})", nullptr},
      {R"({"componentId":"A","messageId":"m","params":[]})", nullptr},
      {R"({"messageId":"m","params":[]})", nullptr},
      {R"([1,2])", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The log grows over the whole table, so each row is judged by what it adds to the count taken
    // here.
    const size_t before = Calls().size();
    testing::internal::CaptureStderr();
    manager_->HandleExtensionMessage(nlohmann::json::parse(c.message));
    // Messages that are ignored are ignored silently, so a page cannot fill standard error with
    // them.
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    const std::vector<std::string> calls = Calls();
    if (c.call) {
      ASSERT_EQ(before + 1, calls.size());
      EXPECT_EQ(c.call, calls.back());
    } else {
      EXPECT_EQ(before, calls.size());
    }
  }
  // Incoming messages cause no answer to the page by themselves.
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(ExtensionManagerTest, SendMessageWritesOneCompactSortedText) {
  SetUpFolder();
  Add("ext_a", "a.ext.so");
  Add("ext_silent", "silent.ext.so");
  Load();
  WrapperExtHost* host = HostOf("a.ext.so");
  ASSERT_NE(nullptr, host);

  // Type 7 is outside the known value types and goes out as null, with its text ignored. The
  // doubled name "n" keeps 3.5 and drops 9.0.
  const WrapperExtParam params[] = {
      {"ok", {Boolean, 1.0, nullptr}},
      {"n", {Number, 3.5, nullptr}},
      {"n", {Number, 9.0, nullptr}},  // same name: the first one wins
      {"s", {String, 0.0, "caf\xC3\xA9 \"q\""}},
      {"z", {Null, 0.0, nullptr}},
      {"w", {static_cast<WrapperExtValueType>(7), 1.0, "ignored"}},
      {"f", {Boolean, 0.0, nullptr}},
      {"i", {Number, 42.0, nullptr}},
  };
  // The count of 8 is the length of params and has to follow it, since the host sees only a
  // pointer.
  host->SendMessage("reply", 8, params, 7.0);
  host->SendMessage("empty", 0, nullptr, -1.0);
  // This extension has registered no id, so its message goes out with an empty componentId rather
  // than being dropped.
  HostOf("silent.ext.so")->SendMessage("hi", 0, nullptr, 0.5);

  // Keys are sorted because nlohmann::json keeps objects in a sorted map by default. Numbers are
  // held as doubles, which is why 42 is written as 42.0 and the asyncId 7 as 7.0.
  const std::vector<std::string> expected = {
      "{\"asyncId\":7.0,\"componentId\":\"a\",\"messageId\":\"reply\","
      "\"params\":{\"f\":false,\"i\":42.0,\"n\":3.5,\"ok\":true,"
      "\"s\":\"caf\xC3\xA9 \\\"q\\\"\",\"w\":null,\"z\":null},"
      "\"type\":\"extension-message\"}",
      "{\"asyncId\":-1.0,\"componentId\":\"a\",\"messageId\":\"empty\","
      "\"params\":{},\"type\":\"extension-message\"}",
      "{\"asyncId\":0.5,\"componentId\":\"\",\"messageId\":\"hi\","
      "\"params\":{},\"type\":\"extension-message\"}",
  };
  EXPECT_EQ(expected, g_sent);
}

TEST_F(ExtensionManagerTest, BadHostCallsAreRefusedWithOneLineEach) {
  SetUpFolder();
  Add("ext_a", "a.ext.so");
  Load();
  WrapperExtHost* host = HostOf("a.ext.so");
  ASSERT_NE(nullptr, host);
  const WrapperExtParam bad_utf8_value[] = {{"s", {String, 0, "\xFF\xFE"}}};
  // A lone lead byte: the byte that should complete the character is missing, so the name is not
  // valid UTF-8.
  const WrapperExtParam bad_utf8_name[] = {{"\xC3", {Null, 0, nullptr}}};
  const WrapperExtParam null_name[] = {{nullptr, {Null, 0, nullptr}}};
  const WrapperExtParam null_text[] = {{"s", {String, 0, nullptr}}};
  const WrapperExtParam fine[] = {{"s", {String, 0, "x"}}};

  testing::internal::CaptureStderr();
  host->SendMessage("\xFF", 0, nullptr, 1);
  host->SendMessage("m", 1, bad_utf8_value, 1);
  host->SendMessage("m", 1, bad_utf8_name, 1);
  host->SendMessage("m", 1, null_name, 1);
  host->SendMessage("m", 1, null_text, 1);
  host->SendMessage(nullptr, 0, nullptr, 1);
  // A negative count is refused even with a valid array, and the next call refuses a count of 1
  // with no array behind it.
  host->SendMessage("m", -1, fine, 1);
  host->SendMessage("m", 1, nullptr, 1);
  EXPECT_FALSE(host->RegisterComponent(nullptr));
  // The first two bytes of a three-byte character, so this id is refused like a null one.
  EXPECT_FALSE(host->RegisterComponent("\xE2\x82"));
  host->SetSharedValue(nullptr, 1);
  // A refused read still has to return a number, and it is the same 0 that a missing key gives.
  EXPECT_EQ(0, host->GetSharedValue(nullptr));
  host->RemoveSharedValue(nullptr);
  const std::vector<std::string> errors =
      Lines(testing::internal::GetCapturedStderr());

  EXPECT_TRUE(g_sent.empty());
  // Eight refused sends, two registrations and three calls on shared values make 13 lines.
  ASSERT_EQ(13u, errors.size());
  const std::string dropped =
      "Error: dropped a message from extension '" + folder() + "a.ext.so': ";
  // The lines come in call order: the first eight belong to SendMessage, the other five to the
  // remaining calls. Both kinds name the extension's file, so a user can tell which one
  // misbehaves.
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(0u, errors[i].rfind(dropped, 0)) << errors[i];
  }
  for (size_t i = 8; i < 13; ++i) {
    EXPECT_EQ(0u, errors[i].rfind("Error: extension '" + folder(), 0))
        << errors[i];
  }
  EXPECT_EQ(std::vector<std::string>{"a"},
            manager_->GetRegisteredComponentIds());

  // The extension keeps working after all of that.
  host->SendMessage("m", 1, fine, 1);
  EXPECT_EQ(1u, g_sent.size());
}

TEST_F(ExtensionManagerTest, SharedValuesAreOneTableAndFoldersAreFixed) {
  SetUpFolder();
  Add("ext_a", "a.ext.so");
  Add("ext_b", "b.ext.so");
  Load();
  WrapperExtHost* a = HostOf("a.ext.so");
  WrapperExtHost* b = HostOf("b.ext.so");
  ASSERT_TRUE(a && b);
  // A key that was never set reads as 0, so an extension cannot tell it from a stored 0.
  EXPECT_EQ(0, b->GetSharedValue("score"));
  a->SetSharedValue("score", -12);
  EXPECT_EQ(-12, b->GetSharedValue("score"));
  b->SetSharedValue("score", 40);
  EXPECT_EQ(40, a->GetSharedValue("score"));
  a->RemoveSharedValue("score");
  EXPECT_EQ(0, b->GetSharedValue("score"));
  // Removing an unknown key has no effect and is not an error.
  a->RemoveSharedValue("never-set");

  EXPECT_STREQ(folder().c_str(), a->GetExecutableDir());
  EXPECT_STREQ((folder() + "www/").c_str(), b->GetWwwDir());
  EXPECT_STREQ((dir_.path() + "data/").c_str(), a->GetDataDir());
  // An id held by one extension is refused to another, while the same extension may take more ids:
  // "b2" is added beside "b". An empty id is accepted, unlike a null one.
  EXPECT_FALSE(b->RegisterComponent("a"));
  EXPECT_TRUE(b->RegisterComponent("b2"));
  EXPECT_TRUE(b->RegisterComponent(""));
  EXPECT_EQ((std::vector<std::string>{"", "a", "b", "b2"}),
            manager_->GetRegisteredComponentIds());
  // Outgoing messages carry the latest id.
  b->SendMessage("m", 0, nullptr, 1);
  ASSERT_EQ(1u, g_sent.size());
  EXPECT_NE(std::string::npos, g_sent[0].find("\"componentId\":\"\""));
}

// An extension's own thread calls every host operation while the main thread
// routes page messages, lists the ids and uses the same tables through
// another extension. Under ThreadSanitizer (scripts/test.sh --tsan) any
// unguarded access fails this test; everywhere it checks that no call was
// lost or mixed up.
TEST_F(ExtensionManagerTest, HostCallsFromAnExtensionThreadAreSafe) {
  SetUpFolder();
  Add("ext_thread", "thread.ext.so");
  Add("ext_a", "a.ext.so");
  Load();
  WrapperExtHost* a = HostOf("a.ext.so");
  auto* thread_done =
      FunctionOf<bool()>("thread.ext.so", "TestExtensionThreadDone");
  // Both pointers are used in the loop below without further checks, so the test stops here if
  // either is missing.
  ASSERT_TRUE(a && thread_done);
  const nlohmann::json page_message = {{"type", "extension-message"},
                                       {"componentId", "thread"},
                                       {"messageId", "poke"},
                                       {"params", {1, "two"}}};

  manager_->NotifyHostReady();  // starts the extension's thread
  int rounds = 0;
  // Runs at least once, so "a-1" exists even if the thread finishes before the first check. The
  // number of rounds varies from run to run, and the later checks therefore count with it.
  do {
    ++rounds;
    manager_->HandleExtensionMessage(page_message);
    // The thread may add ids at any moment, so only the two registered during loading can be
    // relied on here.
    EXPECT_LE(2u, manager_->GetRegisteredComponentIds().size());
    a->SetSharedValue("main-rounds", rounds);
    a->GetSharedValue("thread-rounds");
    // A new id each round makes the table grow from both threads at once.
    a->RegisterComponent(("a-" + std::to_string(rounds)).c_str());
    a->SendMessage("main", 0, nullptr, rounds);
  } while (!thread_done());

  const int kThreadRounds = 300;  // as in the extension
  EXPECT_EQ(kThreadRounds, a->GetSharedValue("thread-rounds"));
  // The value ends as if it had never been set, so none of the thread's writes to it is left
  // behind.
  EXPECT_EQ(0, a->GetSharedValue("thread-scratch"));
  const std::vector<std::string> ids = manager_->GetRegisteredComponentIds();
  // Two ids from loading, one for each round of the thread and one for each round here: 5 rounds
  // in the loop give 2 + 300 + 5 = 307.
  EXPECT_EQ(static_cast<size_t>(2 + kThreadRounds + rounds), ids.size());
  for (const std::string id : {"thread", "thread-0", "thread-299", "a-1"}) {
    // binary_search needs a sorted list, which GetRegisteredComponentIds provides.
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), id)) << id;
  }

  int ticks = 0;
  int mains = 0;
  // Parsing each text also shows that no two sends ran into each other. The thread's ticks must
  // keep their own order, while the main thread's messages may fall anywhere between them.
  for (const std::string& text : g_sent) {
    const nlohmann::json message = nlohmann::json::parse(text);
    if (message["messageId"] == "tick") {
      // Registered just before this send, so it is the latest id.
      EXPECT_EQ("thread-" + std::to_string(ticks),
                message["componentId"].get<std::string>());
      EXPECT_EQ(ticks, message["asyncId"].get<double>());
      ++ticks;
    } else {
      EXPECT_EQ("main", message["messageId"]);
      ++mains;
    }
  }
  EXPECT_EQ(kThreadRounds, ticks);
  EXPECT_EQ(rounds, mains);
  const std::vector<std::string> calls = Calls();
  // Each page message sent in the loop was delivered exactly once and with its parameters intact.
  EXPECT_EQ(static_cast<size_t>(rounds),
            std::count(calls.begin(), calls.end(),
                       "thread:OnMessage poke count=2 params=set async=-1 "
                       "[Number 1] [String two]"));
}

}  // namespace
