/*
 * Checks by table which file names count as extensions.
 */
#include "cefwrapper/extensions/extension_file_name.h"

#include <gtest/gtest.h>

namespace {

TEST(ExtensionFileNameTest, EndsInExtSoIgnoringCaseAfterAName) {
  const struct {
    const char* name;
    bool extension;
  } cases[] = {
      {"stars.ext.so", true},   {"Stars.EXT.so", true},    {"a.Ext.So", true},
      {"x.y.ext.so", true},     {".ext.so", false},        {"ext.so", false},
      {"stars.so", false},      {"stars.ext.so.1", false}, {"stars.ext", false},
      {"stars.ext.sox", false}, {"stars.extso", false},    {"", false},
  };
  // ".ext.so" fails because nothing stands before the suffix, and "stars.ext.so.1" because the
  // suffix must come last.
  for (const auto& c : cases) {
    EXPECT_EQ(IsExtensionFileName(c.name), c.extension) << c.name;
  }
}

}  // namespace
