#ifndef TOOLS_ASSETPACK_BUNDLE_WRITER_H_
#define TOOLS_ASSETPACK_BUNDLE_WRITER_H_

#include <cstdio>
#include <string>

// Packs every file below |folder| into the bundle |output|: header, blob
// chunk, fdir chunk, names sorted byte-wise, each entry's XXH64 in its extra
// field. File contents are streamed; memory use does not grow with their
// size. The bundle is written to a temporary file beside |output| and renamed
// at the end, so |output| never holds a half-made bundle. Progress goes to
// |progress| when that is a terminal. Throws std::runtime_error (one line).
void PackFolder(const std::string& folder,
                const std::string& output,
                FILE* progress);

#endif  // TOOLS_ASSETPACK_BUNDLE_WRITER_H_
