/*
 * Tests of TPropertiesTable, a store of name, value and group rows with a current row and an edit
 * state. They cover cutting of names and values, edit, post and cancel with their hooks, and the
 * owner's filter over visible rows. They also cover one-time sorting, locating, and moving. The
 * bulk-update helpers switch the filter off and remember the current row by name; only at the
 * outermost end do they re-sort, re-filter and notify.
 */
#include <gtest/gtest.h>

#include "defs/propertiestable.h"

namespace {

// RecordCount follows the filter when it is on, so only visible rows are collected.
std::vector<std::string> Visible(const TPropertiesTable &t) {
  std::vector<std::string> r;
  for (int i = 0; i < t.RecordCount(); ++i) r.push_back(t.VisibleRow(i).name);
  return r;
}
using Names = std::vector<std::string>;

TEST(PropertiesTable, NamesAreCutToTheirFieldValuesNever) {
  TPropertiesTable t;
  t.AppendRecord(std::string(50, 'n'), std::string(9000, 'v'), 1);
  // Names are cut to 40 bytes.
  EXPECT_EQ(t.Name(), std::string(40, 'n'));
  // A long value read from a file goes through the table whole; typed ones are refused before.
  EXPECT_EQ(t.Value().size(), 9000u);
  // 8100 bytes is the largest value an edit may have; one more gives a refusal message.
  EXPECT_TRUE(TPropertiesTable::ValueSizeRefusal(8100).isEmpty());
  EXPECT_TRUE(TPropertiesTable::ValueSizeRefusal(8101).contains("at most 8100 bytes"));
  // A UTF-8 text is not cut through a character.
  const std::string e = "\xC3\xA9";  // é
  std::string name(39, 'x');
  // Cutting at 40 would split the two-byte sequence, so the name keeps only its first 39 bytes.
  EXPECT_EQ(TPropertiesTable::CutToField(name + e, 40), name);
  EXPECT_EQ(TPropertiesTable::CutToField(name + "\xE9\xE9", 40), name + "\xE9");  // Latin-1: byte cut
}

TEST(PropertiesTable, EditPostAndCancel) {
  TPropertiesTable t;
  t.AppendRecord("a", "1");
  t.Edit();
  EXPECT_EQ(t.State(), TTableState::dsEdit);
  t.SetValue("2");
  EXPECT_EQ(t.VisibleRow(0).value, "1");  // stored only on post
  EXPECT_EQ(t.ShownRow(0).value, "2");
  t.Cancel();
  EXPECT_EQ(t.Value(), "1");
  t.Edit();
  t.SetValue("3");
  EXPECT_TRUE(t.Post());
  EXPECT_EQ(t.VisibleRow(0).value, "3");
  // A cancelled insert leaves nothing behind.
  t.Insert();
  EXPECT_EQ(t.RecordCount(), 2);
  t.SetName("new");
  t.Cancel();
  EXPECT_EQ(Visible(t), Names{"a"});
  // With no edit or insert open, setting a field throws.
  EXPECT_THROW(t.SetName("x"), std::logic_error);
}

TEST(PropertiesTable, BeforePostMayRefuseAndHooksRunInOrder) {
  TPropertiesTable t;
  std::vector<std::string> log;
  t.OnBeforeEdit = [&](TPropertiesTable &) { log.push_back("edit"); };
  t.OnBeforePost = [&](TPropertiesTable &tb) {
    log.push_back("before:" + tb.Value());
    return tb.Value() != "bad";
  };
  t.OnAfterPost = [&](TPropertiesTable &tb) { log.push_back("after:" + tb.Value()); };
  t.AppendRecord("x", "ok");
  t.Edit();
  t.SetValue("bad");
  EXPECT_FALSE(t.Post());
  EXPECT_TRUE(t.Editing());
  EXPECT_FALSE(t.Next());  // moving needs a post, which is refused
  EXPECT_EQ(t.VisibleRow(0).value, "ok");
  t.SetValue("good");
  EXPECT_TRUE(t.Post());
  // AppendRecord posts through the same hooks. The refused Post and the post attempted inside Next
  // each call OnBeforePost once, and OnAfterPost follows only an accepted post.
  EXPECT_EQ(log, (Names{"before:ok", "after:ok", "edit", "before:bad", "before:bad", "before:good", "after:good"}));
}

TEST(PropertiesTable, OwnerFilterDecidesVisibleRows) {
  TPropertiesTable t;
  int open = 0;
  // The filter shows group 0, every title row and the rows of the open group.
  t.SetOnFilterRecord([&](const TTableRow &r) { return r.grp == 0 || r.grp == open || r.name[0] == '+'; });
  t.AppendRecord("a", "", 0);
  t.AppendRecord("+G1", "", 1);
  t.AppendRecord("g1", "", 1);
  t.AppendRecord("+G2", "", 2);
  t.AppendRecord("g2", "", 2);
  EXPECT_EQ(t.RecordCount(), 5);  // filter off
  t.SetFiltered(true);
  EXPECT_EQ(Visible(t), (Names{"a", "+G1", "+G2"}));
  open = 2;
  // Refresh re-applies the filter after its condition has changed.
  t.Refresh();
  EXPECT_EQ(Visible(t), (Names{"a", "+G1", "+G2", "g2"}));
  EXPECT_EQ(t.TotalCount(), 5);
}

TEST(PropertiesTable, SortOnceByFieldLists) {
  TPropertiesTable t;
  t.AppendRecord("b", "", 1);
  t.AppendRecord("C", "", 0);
  t.AppendRecord("+T", "", 1);
  t.AppendRecord("a", "", 0);
  t.SortOn("GRP;NAME");
  // GRP then NAME, names ignoring case, puts group 0 first; within group 1, "+T" sorts before "b".
  EXPECT_EQ(Visible(t), (Names{"a", "C", "+T", "b"}));
  t.SortOn("name");
  EXPECT_EQ(Visible(t), (Names{"+T", "a", "b", "C"}));
  t.AppendRecord("0", "", 0);  // rows added later stay where they are added
  EXPECT_EQ(Visible(t).back(), "0");
  // An unknown field name throws.
  EXPECT_THROW(t.SortOn("COLOUR"), std::invalid_argument);
}

TEST(PropertiesTable, LocateExactAndIgnoringCase) {
  TPropertiesTable t;
  t.AppendRecord("Speed", "Fast", 0);
  t.AppendRecord("speed", "slow", 2);
  t.First();
  EXPECT_TRUE(t.LocateName("speed"));
  // The exact match lands on the second row, even though the first matches ignoring case.
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_TRUE(t.LocateName("SPEED", true));
  EXPECT_EQ(t.RecNo(), 0);
  EXPECT_FALSE(t.LocateName("SPEED"));
  EXPECT_EQ(t.RecNo(), 0);  // no move on a miss
  EXPECT_TRUE(t.Locate(TPropertiesTable::TLocateField::Value, "SLOW", true));
  EXPECT_EQ(t.RecNo(), 1);
  t.First();
  // The group field is matched by its decimal text.
  EXPECT_TRUE(t.Locate(TPropertiesTable::TLocateField::Grp, "2", false));
  EXPECT_EQ(t.RecNo(), 1);
}

TEST(PropertiesTable, IteratesFirstToLast) {
  TPropertiesTable t;
  for (const char *n : {"a", "b", "c"}) t.AppendRecord(n, "");
  Names seen;
  for (t.First(); !t.Eof(); t.Next()) seen.push_back(t.Name());
  EXPECT_EQ(seen, (Names{"a", "b", "c"}));
  t.Last();
  EXPECT_EQ(t.Name(), "c");
  t.First();
  t.Delete();
  EXPECT_EQ(Visible(t), (Names{"b", "c"}));
  // Deleting the current row makes the next one current.
  EXPECT_EQ(t.Name(), "b");
}

TEST(PropertiesTable, SetRecNoStaysInsideWhenThePostRemovesTheRow) {
  TPropertiesTable t;
  for (const char *n : {"a", "b", "c"}) t.AppendRecord(n, "");
  // An owner that drops a row once its value is cleared away, from its after-post hook.
  t.OnAfterPost = [](TPropertiesTable &tb) {
    if (tb.Value() == "drop") tb.Delete();
  };
  t.Last();
  t.Edit();
  t.SetValue("drop");
  // The move first posts the edit, and the post hook deletes row 2. SetRecNo then reports failure
  // but leaves a valid current row.
  EXPECT_FALSE(t.SetRecNo(2));  // row 2 is gone after the post
  EXPECT_EQ(Visible(t), (Names{"a", "b"}));
  ASSERT_GE(t.RecNo(), 0);
  ASSERT_LT(t.RecNo(), t.RecordCount());
  EXPECT_EQ(t.Name(), "b");
  EXPECT_TRUE(t.SetRecNo(0));
  EXPECT_EQ(t.Name(), "a");
}

TEST(BulkUpdate, NestedPairsActOnlyAtTheOutermostEnd) {
  TPropertiesTable t;
  t.SetOnFilterRecord([](const TTableRow &r) { return r.grp == 0; });
  t.SetFiltered(true);
  t.AppendRecord("m", "", 0);
  t.AppendRecord("b", "", 0);
  t.LocateName("b");
  int resets = 0;
  QObject::connect(&t, &TPropertiesTable::rowsReset, [&] { ++resets; });
  int dataChanges = 0;
  t.OnDataChange = [&](TPropertiesTable &) { ++dataChanges; };

  BeginTableUpdate(t);
  // The outermost begin switches the filter off and saves the current row's name in the global
  // RememberedRowName; Tag counts the nesting.
  EXPECT_FALSE(t.Filtered());
  EXPECT_EQ(RememberedRowName, "b");
  BeginTableUpdate(t);
  EXPECT_EQ(t.Tag, 2);
  t.AppendRecord("hidden", "", 5);
  t.AppendRecord("a", "", 0);
  t.LocateName("a");
  EndTableUpdate(t);
  // Inner end: no filter, no sort, no notification.
  EXPECT_EQ(t.Tag, 1);
  EXPECT_FALSE(t.Filtered());
  EXPECT_EQ(Visible(t), (Names{"m", "b", "hidden", "a"}));
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(dataChanges, 0);
  EndTableUpdate(t);
  EXPECT_EQ(t.Tag, 0);
  EXPECT_TRUE(t.Filtered());
  // The outermost end re-filters, sorts by name and hides group 5. It then makes the remembered
  // row current again and signals rowsReset once.
  EXPECT_EQ(Visible(t), (Names{"a", "b", "m"}));
  EXPECT_EQ(t.Name(), "b");  // the remembered row is current again
  EXPECT_EQ(resets, 1);
  EXPECT_GE(dataChanges, 1);
}

TEST(BulkUpdate, RelocatesByExactName) {
  TPropertiesTable t;
  t.SetOnFilterRecord([](const TTableRow &) { return true; });
  t.SetFiltered(true);
  t.AppendRecord("Gold", "");
  t.AppendRecord("gold", "");
  t.LocateName("gold");
  {
    TTableUpdate u(t);
    t.EmptyTable();
    t.AppendRecord("gold", "");
    t.AppendRecord("Gold", "");
    t.AppendRecord("a", "");
  }
  // Of two names equal but for case, the exact one becomes current again.
  EXPECT_EQ(t.Name(), "gold");
}

TEST(BulkUpdate, RowsAddedAfterTheSortStayAtTheEnd) {
  TPropertiesTable t;
  t.SetOnFilterRecord([](const TTableRow &) { return true; });
  t.SetFiltered(true);
  {
    TTableUpdate u(t);
    t.AppendRecord("z", "");
    t.AppendRecord("a", "");
  }
  t.AppendRecord("b", "");
  // Sorting happens only at the update's end, so rows appended later are not put in order.
  EXPECT_EQ(Visible(t), (Names{"a", "z", "b"}));
}

}  // namespace
