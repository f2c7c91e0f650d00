/*
 * Reads the command line into an ApppackCommand and expands a pack command into one PackRequest
 * per architecture. ParseApppackArgs collects the options in a single pass, in whatever order they
 * come, then checks which of them go together; |*command| is written only on success and |*error|
 * only on failure. PackRequestsFor takes the parsed result and relies on those checks.
 */
#include "tools/apppack/apppack_args.h"

#include <algorithm>
#include <string>

#include "tools/apppack/sdk_programs.h"

bool ParseApppackArgs(const std::vector<std::string>& args,
                      ApppackCommand* command,
                      std::string* error) {
  ApppackCommand parsed;
  parsed.pack.output_dir = ".";
  std::vector<std::string> positional;
  bool publish = false;
  // Set by every option that belongs to packing, so that --publish can refuse them even when the
  // value given equals the default.
  bool pack_option = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    // Counts only as the sole argument; beside others it falls through to the error branch below.
    if (arg == "--version" && args.size() == 1) {
      parsed.action = ApppackCommand::Action::kVersion;
      *command = parsed;
      return true;
    }
    if (arg == "--folder") {
      parsed.pack.make_folder = pack_option = true;
    } else if (arg == "--tar") {
      parsed.pack.make_tarball = pack_option = true;
    } else if (arg == "--deb") {
      parsed.pack.make_deb = pack_option = true;
    } else if (arg == "--keep-www") {
      parsed.pack.keep_www = pack_option = true;
    } else if (arg == "--with-sources") {
      parsed.with_sources = pack_option = true;
    } else if (arg == "--output" && has_value) {
      parsed.pack.output_dir = args[++i];
      pack_option = true;
    } else if (arg == "--arch" && has_value) {
      const std::string& arch = args[++i];
      // A repeated architecture is dropped, as it would make the same outputs twice.
      if (std::find(parsed.archs.begin(), parsed.archs.end(), arch) ==
          parsed.archs.end()) {
        parsed.archs.push_back(arch);
      }
      pack_option = true;
    } else if (arg == "--publish" && has_value && !publish) {
      parsed.publish.repo_dir = args[++i];
      publish = true;
    } else if (arg == "--key" && has_value) {
      parsed.publish.key = args[++i];
    } else if (arg == "--url" && has_value) {
      parsed.publish.url = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      // An option that takes a value gets here when it is the last argument, and a second
      // --publish gets here even with one. A lone "-" is not an option and counts as positional.
      const bool valued = arg == "--output" || arg == "--arch" ||
                          arg == "--publish" || arg == "--key" ||
                          arg == "--url";
      *error = arg == "--version" ? "--version takes no other argument"
               : arg == "--publish" && publish ? "--publish given twice"
               : valued                        ? arg + " needs a value"
                                               : "unknown option " + arg;
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  const bool signing =
      !parsed.publish.key.empty() || !parsed.publish.url.empty();
  const bool both = !parsed.publish.key.empty() && !parsed.publish.url.empty();
  if (publish) {
    if (pack_option) {
      *error = "--publish takes --key, --url and .deb files only";
      return false;
    }
    if (!both || positional.empty()) {
      *error = "--publish needs --key, --url and at least one .deb file";
      return false;
    }
    parsed.action = ApppackCommand::Action::kPublish;
    parsed.publish.debs = positional;
    *command = parsed;
    return true;
  }
  const PackRequest& pack = parsed.pack;
  if (!(pack.make_folder || pack.make_tarball || pack.make_deb)) {
    *error = "nothing to make: give --folder, --tar or --deb";
    return false;
  }
  // With --with-sources, the key, the URL and --deb are all required; without it, either of the
  // first two is refused. So "--deb --key K" fails, and so does "--deb --with-sources --key K".
  if (parsed.with_sources ? !both || !pack.make_deb : signing) {
    *error =
        "--with-sources goes with --deb, --key and --url; --key and "
        "--url alone go with --publish";
    return false;
  }
  if (positional.size() == 2) {
    // One --arch beside a program folder is allowed: it becomes the architecture that the program
    // must have.
    if (parsed.archs.size() > 1) {
      *error =
          "one program folder is built for one architecture: give "
          "several --arch without a program folder";
      return false;
    }
    parsed.pack.program_dir = positional[1];
  } else if (positional.size() != 1 || parsed.archs.empty()) {
    *error =
        "give the app folder and a program folder, or the app folder "
        "and --arch";
    return false;
  }
  parsed.pack.app_dir = positional[0];
  *command = parsed;
  return true;
}

// For pack commands. When |program_dir| is empty, the parser has made sure that |archs| is not.
std::vector<PackRequest> PackRequestsFor(const ApppackCommand& command,
                                         const std::string& sdk_root) {
  if (!command.pack.program_dir.empty()) {
    PackRequest request = command.pack;
    if (!command.archs.empty()) {
      request.expected_arch = command.archs[0];
    }
    return {request};
  }
  std::vector<PackRequest> requests;
  for (const std::string& arch : command.archs) {
    // Each request keeps the same output folder; their names do not clash because each ends in its
    // architecture. |expected_arch| makes Pack refuse an SDK folder that holds a program for
    // another one.
    PackRequest request = command.pack;
    request.program_dir = SdkProgramFolder(sdk_root, arch);
    request.expected_arch = arch;
    requests.push_back(request);
  }
  return requests;
}
