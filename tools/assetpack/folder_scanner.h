#ifndef TOOLS_ASSETPACK_FOLDER_SCANNER_H_
#define TOOLS_ASSETPACK_FOLDER_SCANNER_H_

#include <cstdint>
#include <string>
#include <vector>

// One file to pack: its bundle name ("/"-separated, relative to the folder)
// and where to read it.
struct ScannedFile {
  std::string name;
  std::string path;
  uint64_t size = 0;
};

// Lists every file below |root|, sorted byte-wise by name. Links are followed
// while they stay inside |root|. Throws std::runtime_error with one line
// (naming the offending path) for a name that is not UTF-8, a link leading
// out of the folder, anything unreadable or not a regular file.
std::vector<ScannedFile> ScanFolder(const std::string& root);

#endif  // TOOLS_ASSETPACK_FOLDER_SCANNER_H_
