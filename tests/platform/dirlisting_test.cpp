/*
 * Tests FindEntries and WildcardMatch. FindEntries lists the entries of a folder that match a
 * wildcard and filters them by an attribute rule. WildcardMatch compares names against * and ?
 * without regard to letter case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/testsupport.h"
#include "platform/dirlisting.h"

namespace {
// Keeps only the names, in the order FindEntries returned them, so the expectations also check
// that order.
QStringList names(const std::vector<DirEntry> &v) {
  QStringList r;
  for (const auto &e : v) r << e.name;
  return r;
}
}  // namespace

TEST(DirListing, AttributeRule) {
  QTemporaryDir d;
  const QString p = d.path() + "/";
  WriteAllBytes(p + "a.wav", "x");
  WriteAllBytes(p + "B.WAV", "x");
  WriteAllBytes(p + ".hidden.wav", "x");
  WriteAllBytes(p + "c.txt", "x");
  // This folder's name matches *.wav, so the Archive rule has to drop it because it is a folder,
  // not because of its name.
  QDir().mkpath(p + "sub.wav");
  QDir().mkpath(p + ".git");
  // Files only (archive): folders and hidden entries are not returned.
  EXPECT_EQ(names(FindEntries(p, "*.wav", FileAttr::Archive)), QStringList({"a.wav", "B.WAV"}));
  // Folders requested: visible files and folders, nothing hidden.
  EXPECT_EQ(names(FindEntries(p, "*.*", FileAttr::Directory)),
            QStringList({"a.wav", "B.WAV", "c.txt", "sub.wav"}));
  // Everything, hidden included.
  EXPECT_EQ(names(FindEntries(p + "*.*", FileAttr::AnyFile)),
            QStringList({".git", ".hidden.wav", "a.wav", "B.WAV", "c.txt", "sub.wav"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(FindEntries(p + "missing/", "*.*", FileAttr::AnyFile).empty());
}

TEST(DirListing, Wildcards) {
  EXPECT_TRUE(WildcardMatch("*.map", "Town.MAP"));
  // The pattern must cover the whole name, so one extra character after map fails the match.
  EXPECT_TRUE(WildcardMatch("*.map", "x.mapx") == false);
  // *.* also matches a name that has no dot.
  EXPECT_TRUE(WildcardMatch("*.*", "README"));
  EXPECT_TRUE(WildcardMatch("a?c", "abc"));
  EXPECT_FALSE(WildcardMatch("a?c", "ac"));
}
