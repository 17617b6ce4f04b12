/*
 * Tests ScriptedDialogs, which, while it exists, answers DialogService input boxes and message
 * boxes from a queue of expected questions, in order. It records every dialog shown, and it turns
 * a dialog nobody expected into a non-fatal test failure.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "common/testsupport.h"
#include "platform/dialogservice.h"

TEST(DialogService, ScriptedAnswersAreGivenInOrderAndLogged) {
  ScriptedDialogs dlg;
  dlg->ExpectInput(true, "Dungeon", "project name");
  dlg->ExpectMessage(DialogService::No, "Save changes?");
  QString v;
  EXPECT_TRUE(DialogService::instance().InputQuery(nullptr, "New project", "Enter project name : ", v));
  EXPECT_EQ(v, "Dungeon");
  EXPECT_EQ(DialogService::instance().MessageBox(nullptr, DialogService::Confirmation, "Save changes?",
                                                 DialogService::Yes | DialogService::No),
            DialogService::No);
  // Both dialogs are logged in the order they were shown, so entry 1 is the message box and keeps
  // the text it was shown with.
  ASSERT_EQ(dlg->Log().size(), 2u);
  EXPECT_EQ(dlg->Log()[1].text, "Save changes?");
}

TEST(DialogService, UnexpectedQuestionFailsLoudly) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedDialogs dlg;
        DialogService::instance().ShowError(nullptr, "boom");
      },
      "unexpected message box");
}
