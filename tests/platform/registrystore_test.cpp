/*
 * Tests RegistryStore against the temporary store that TempRegistry provides. Absent values give
 * back the caller's default. Booleans and integers are written as text into sections named by
 * backslash paths. Integer text that does not parse reads as the default. Value names keep their
 * letter case when looked up.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "common/testsupport.h"
#include "platform/registrystore.h"

TEST(RegistryStore, AbsentValuesGiveDefaults) {
  TempRegistry reg;
  RegistryStore r;
  EXPECT_EQ(r.ReadInteger("zq7editor", "width", 751), 751);
  EXPECT_TRUE(r.ReadBool("zq7editor", "floors", true));
  EXPECT_EQ(r.ReadString("zq7run", "gameDir", "/opt/game/"), "/opt/game/");
}

TEST(RegistryStore, ValuesAreStoredAsTextInSubkeys) {
  TempRegistry reg;
  {
    RegistryStore r;
    r.WriteBool("zq7editor\\config", "CheckBox1", true);
    r.WriteBool("zq7editor\\config", "CheckBox2", false);
    r.WriteInteger("zq7editor", "zoom", 5);
  }
  // The first RegistryStore has been destroyed by the end of the block above, before its file is
  // read back here.
  QFile f(reg.path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString ini = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(ini.contains("CheckBox1=1")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("CheckBox2=0")) << ini.toStdString();
  // Booleans are written as 1 and 0, not as the word true.
  EXPECT_FALSE(ini.contains("true"));
  RegistryStore again;
  EXPECT_TRUE(again.ReadBool("zq7editor\\config", "CheckBox1", false));
  EXPECT_EQ(again.ReadInteger("zq7editor", "zoom", 3), 5);
}

TEST(RegistryStore, TextThatIsNotANumberReadsAsDefault) {
  TempRegistry reg;
  RegistryStore r;
  // Only whole decimal text parses. Leading blanks, trailing units, fractions, empty text and
  // 99999999999, which is too large for the result, all give the default 77.
  const struct { const char *text; int expected; } cases[] = {
      {"12", 12}, {"-4", -4}, {"abc", 77}, {"12px", 77}, {" 12", 77}, {"", 77}, {"1.5", 77},
      {"99999999999", 77}};
  for (const auto &c : cases) {
    r.WriteString("zq7editor", "height", c.text);
    EXPECT_EQ(r.ReadInteger("zq7editor", "height", 77), c.expected) << c.text;
  }
  // Text that is not a number gives back whichever default is passed. A number other than 0, here
  // 2, reads as true.
  r.WriteString("zq7editor", "floors", "yes");
  EXPECT_FALSE(r.ReadBool("zq7editor", "floors", false));
  EXPECT_TRUE(r.ReadBool("zq7editor", "floors", true));
  r.WriteString("zq7editor", "floors", "2");
  EXPECT_TRUE(r.ReadBool("zq7editor", "floors", false));
}

TEST(RegistryStore, NamesKeepTheirLetterCase) {
  TempRegistry reg;
  RegistryStore r;
  r.WriteString("zq7editor", "gameDir", "/a/");
  EXPECT_EQ(r.ReadString("zq7editor", "gameDir", "x"), "/a/");
  // Lookups do not fold case: gamedir misses gameDir and gives back the default x.
  EXPECT_EQ(r.ReadString("zq7editor", "gamedir", "x"), "x");
}
