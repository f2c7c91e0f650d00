// CefCommandLine: program, "--name[=value]" switches and arguments, parsed
// the way Chromium does (switches end at "--").

#include <mutex>
#include <string>
#include <vector>

#include "include/cef_command_line.h"

namespace {

// Splits a command line into wrappers, program, switches and arguments, and joins them again on
// request. Both Init methods end in InitFromArgv(), which replaces the whole content; the setters
// then change single parts, and GetArgv() and GetCommandLineString() put the parts back in a fixed
// order. One mutex guards all the fields. It is not recursive, so public methods lock it once and
// then call only the helpers ending in Locked, which expect it to be held.
class CommandLineImpl : public CefCommandLine {
 public:
  CommandLineImpl() = default;

  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }

  CefRefPtr<CefCommandLine> Copy() override {
    // The copy needs no lock of its own: no other thread can reach it before it is returned.
    CefRefPtr<CommandLineImpl> copy = new CommandLineImpl();
    std::lock_guard<std::mutex> lock(mutex_);
    copy->program_ = program_;
    copy->switches_ = switches_;
    copy->arguments_ = arguments_;
    copy->wrappers_ = wrappers_;
    return copy;
  }

  void InitFromArgv(int argc, const char* const* argv) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Comes before the check below, so an empty or null argv leaves an empty command line and not
    // the old one. Wrappers are dropped too.
    ResetLocked();
    if (argc <= 0 || !argv) {
      return;
    }
    program_ = argv[0] ? argv[0] : "";
    bool parse_switches = true;
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i] ? argv[i] : "";
      // Only the first "--" is swallowed; a later one is kept as an argument.
      if (parse_switches && arg == "--") {
        parse_switches = false;
        continue;
      }
      // A lone "-" is too short to be a switch and becomes an argument. One dash works like two:
      // "-v=1" and "--v=1" both give "v" with value "1".
      if (parse_switches && arg.size() > 1 && arg[0] == '-') {
        size_t start = arg.compare(0, 2, "--") == 0 ? 2 : 1;
        std::string body = arg.substr(start);
        // The first '=' splits, so "--url=a=b" gives "url" with value "a=b".
        size_t eq = body.find('=');
        std::string name = eq == std::string::npos ? body : body.substr(0, eq);
        std::string value =
            eq == std::string::npos ? std::string() : body.substr(eq + 1);
        // Without a name, as in "--=x", the word falls through and is kept whole as an argument.
        if (!name.empty()) {
          SetSwitchLocked(name, value);
          continue;
        }
      }
      arguments_.push_back(arg);
    }
  }

  void InitFromString(const CefString& command_line) override {
    // Splits on white space; double quotes group words.
    std::string text = command_line;
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Tells an empty quoted word from no word at all: "" yields an empty word, while a run of
    // blanks yields none.
    bool have_word = false;
    for (char c : text) {
      if (c == '"') {
        quoted = !quoted;
        have_word = true;
      } else if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
        if (have_word) {
          words.push_back(word);
        }
        word.clear();
        have_word = false;
      } else {
        word += c;
        have_word = true;
      }
    }
    if (have_word) {
      words.push_back(word);
    }
    // These pointers refer to the strings in |words|, which must stay unchanged until
    // InitFromArgv() has copied them.
    std::vector<const char*> argv;
    for (const std::string& w : words) {
      argv.push_back(w.c_str());
    }
    // Called without holding mutex_, since InitFromArgv() locks it. Blank text gives argc 0, which
    // just resets.
    InitFromArgv(static_cast<int>(argv.size()), argv.data());
  }

  void Reset() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ResetLocked();
  }

  void GetArgv(std::vector<CefString>& argv) override {
    std::lock_guard<std::mutex> lock(mutex_);
    argv.clear();
    for (const std::string& w : wrappers_) {
      argv.push_back(w);
    }
    argv.push_back(program_);
    for (const auto& sw : switches_) {
      std::string text = "--" + sw.first;
      if (!sw.second.empty()) {
        text += "=" + sw.second;
      }
      argv.push_back(text);
    }
    // The marker keeps arguments that begin with a dash from being parsed as switches: program
    // "app", switch v=1 and argument "-x" come out as app --v=1 -- -x.
    if (!arguments_.empty()) {
      argv.push_back(CefString("--"));
    }
    for (const std::string& a : arguments_) {
      argv.push_back(a);
    }
  }

  CefString GetCommandLineString() override {
    std::vector<CefString> argv;
    // Takes the lock itself; the rest works on the local copy.
    GetArgv(argv);
    std::string text;
    for (size_t i = 0; i < argv.size(); ++i) {
      std::string word = argv[i];
      if (i) {
        text += ' ';
      }
      // Quotes go around the whole word, so a switch v with value "a b" becomes "--v=a b" in
      // quotes, which InitFromString() reads back as one word.
      if (word.find_first_of(" \t\"") != std::string::npos) {
        text += '"' + word + '"';
      } else {
        text += word;
      }
    }
    return text;
  }

  CefString GetProgram() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return program_;
  }

  void SetProgram(const CefString& program) override {
    std::lock_guard<std::mutex> lock(mutex_);
    program_ = program.ToString();
  }

  bool HasSwitches() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return !switches_.empty();
  }

  bool HasSwitch(const CefString& name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return FindLocked(name.ToString()) != nullptr;
  }

  CefString GetSwitchValue(const CefString& name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* value = FindLocked(name.ToString());
    // The string is copied while the lock is still held. Empty stands both for a missing switch
    // and for one without a value; HasSwitch() tells them apart.
    return value ? *value : std::string();
  }

  void GetSwitches(SwitchMap& switches) override {
    std::lock_guard<std::mutex> lock(mutex_);
    switches.clear();
    for (const auto& sw : switches_) {
      // The result is sorted by the map, so the order kept in switches_ is lost here.
      switches[sw.first] = sw.second;
    }
  }

  void AppendSwitch(const CefString& name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    SetSwitchLocked(name.ToString(), std::string());
  }

  void AppendSwitchWithValue(const CefString& name,
                             const CefString& value) override {
    std::lock_guard<std::mutex> lock(mutex_);
    SetSwitchLocked(name.ToString(), value.ToString());
  }

  bool HasArguments() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return !arguments_.empty();
  }

  void GetArguments(ArgumentList& arguments) override {
    std::lock_guard<std::mutex> lock(mutex_);
    arguments.clear();
    for (const std::string& a : arguments_) {
      arguments.push_back(a);
    }
  }

  void AppendArgument(const CefString& argument) override {
    std::lock_guard<std::mutex> lock(mutex_);
    arguments_.push_back(argument.ToString());
  }

  void PrependWrapper(const CefString& wrapper) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The latest wrapper goes to the front: adding "a" and then "b" gives b a program.
    wrappers_.insert(wrappers_.begin(), wrapper.ToString());
  }

 private:
  void ResetLocked() {
    program_.clear();
    switches_.clear();
    arguments_.clear();
    wrappers_.clear();
  }

  // Switch names are compared in lower case, as Chromium does.
  static std::string Lower(const std::string& s) {
    // Only ASCII letters change, whatever the locale, so the bytes of other UTF-8 characters stay
    // intact.
    std::string out = s;
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return out;
  }

  // The result points into switches_ and is valid only while mutex_ is held and the list is
  // unchanged. Null means not present, an empty string present without a value.
  const std::string* FindLocked(const std::string& name) const {
    std::string key = Lower(name);
    for (const auto& sw : switches_) {
      if (sw.first == key) {
        return &sw.second;
      }
    }
    return nullptr;
  }

  // Keeps names unique. A repeated switch takes the new value but keeps its first position: "--A=1
  // --b --a=2" is stored as a=2, b.
  void SetSwitchLocked(const std::string& name, const std::string& value) {
    std::string key = Lower(name);
    for (auto& sw : switches_) {
      if (sw.first == key) {
        sw.second = value;
        return;
      }
    }
    switches_.emplace_back(key, value);
  }

  std::mutex mutex_;
  std::string program_;
  std::vector<std::pair<std::string, std::string>> switches_;  // in order
  std::vector<std::string> arguments_;
  std::vector<std::string> wrappers_;

  IMPLEMENT_REFCOUNTING(CommandLineImpl);
};

CefRefPtr<CefCommandLine>& GlobalCommandLine() {
  // Created on the first call, which C++ makes thread-safe; later calls share the same object.
  static CefRefPtr<CefCommandLine> command_line = new CommandLineImpl();
  return command_line;
}

}  // namespace

// static
CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  return new CommandLineImpl();
}

// static
CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  return GlobalCommandLine();
}
