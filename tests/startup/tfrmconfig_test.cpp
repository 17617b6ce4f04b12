/*
 * Checks the configuration dialog TfrmConfig, which keeps its check boxes, slider and code-page
 * combo box under "zq7editor\config" in the registry. Each value is stored under the control's
 * object name. The dialog reads the values when it is created and uses defaults for absent or
 * non-numeric ones. Ok writes every control, while Cancel or a plain reject writes nothing and
 * puts the controls back to their stored state. The chosen code page takes effect when the dialog
 * reads the registry and again when Ok stores it; the code-page fixture restores the default after
 * each of its tests.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "common/testsupport.h"
#include "platform/registrystore.h"
#include "platform/textcodec.h"
#include "startup/tfrmconfig.h"

// Sub-key of the editor's registry key, separated by a backslash.
static const QString kConfig = "zq7editor\\config";

// Defaults: CheckBox1 off, the other three on, slider at 4 and labelled 400, which is also the
// interval handed out.
TEST(TfrmConfig, DefaultsWithoutRegistry) {
  TempRegistry reg;
  TfrmConfig dlg;
  EXPECT_EQ(dlg.windowTitle(), "Configuration");
  EXPECT_FALSE(dlg.CheckBox1->isChecked());
  EXPECT_TRUE(dlg.CheckBox2->isChecked());
  EXPECT_TRUE(dlg.CheckBox3->isChecked());
  EXPECT_TRUE(dlg.CheckBox4->isChecked());
  EXPECT_EQ(dlg.TrackBar1->value(), 4);
  EXPECT_EQ(dlg.Label5->text(), "400");
  EXPECT_EQ(dlg.FunctionsListInterval(), 400);
  // Reading creates nothing.
  EXPECT_FALSE(RegistryStore().ValueExists(kConfig, "CheckBox1"));
}

// Values are read as integers: text that is not a number takes the control's default, and any
// non-zero number, even -7, counts as checked.
TEST(TfrmConfig, ReadsStoredValuesAndTakesDefaultsForUnreadableOnes) {
  TempRegistry reg;
  {
    RegistryStore r;
    r.WriteString(kConfig, "CheckBox1", "1");
    r.WriteString(kConfig, "CheckBox2", "0");
    r.WriteString(kConfig, "CheckBox3", "yes");   // not a number: default (checked)
    r.WriteString(kConfig, "CheckBox4", "-7");    // any non-zero number is true
    r.WriteString(kConfig, "TrackBar1", "12ms");  // not a number: default 4
  }
  TfrmConfig dlg;
  EXPECT_TRUE(dlg.CheckBox1->isChecked());
  EXPECT_FALSE(dlg.CheckBox2->isChecked());
  EXPECT_TRUE(dlg.CheckBox3->isChecked());
  EXPECT_TRUE(dlg.CheckBox4->isChecked());
  EXPECT_EQ(dlg.TrackBar1->value(), 4);
}

// The label and interval are the slider value times 100, so 30 gives 3000; setting 99 stops at the
// slider's maximum, 30, as the 3000 shows.
TEST(TfrmConfig, SliderLabelShowsMillisecondsAndZeroSwitchesTheTimerOff) {
  TempRegistry reg;
  TfrmConfig dlg;
  dlg.TrackBar1->setValue(0);
  EXPECT_EQ(dlg.Label5->text(), "0");
  EXPECT_EQ(dlg.FunctionsListInterval(), 0);
  dlg.TrackBar1->setValue(30);
  EXPECT_EQ(dlg.Label5->text(), "3000");
  dlg.TrackBar1->setValue(99);  // beyond the range: the slider's end
  EXPECT_EQ(dlg.FunctionsListInterval(), 3000);
}

// The callback runs inside Execute's modal loop; Ok writes all five controls, including the
// untouched CheckBox2 and CheckBox4.
TEST(TfrmConfig, OkWritesEveryControlUnderItsComponentName) {
  TempRegistry reg;
  TfrmConfig dlg;
  QTimer::singleShot(0, &dlg, [&] {
    dlg.CheckBox1->setChecked(true);
    dlg.CheckBox3->setChecked(false);
    dlg.TrackBar1->setValue(17);
    dlg.BitBtn1->click();
  });
  EXPECT_TRUE(dlg.Execute());
  RegistryStore r;
  EXPECT_EQ(r.ReadString(kConfig, "CheckBox1", "?"), "1");
  EXPECT_EQ(r.ReadString(kConfig, "CheckBox2", "?"), "1");
  EXPECT_EQ(r.ReadString(kConfig, "CheckBox3", "?"), "0");
  EXPECT_EQ(r.ReadString(kConfig, "CheckBox4", "?"), "1");
  EXPECT_EQ(r.ReadString(kConfig, "TrackBar1", "?"), "17");
  EXPECT_TRUE(dlg.DirectDrawChecked());
  EXPECT_FALSE(dlg.AddBrackets());
  // A new dialog reads what was written.
  TfrmConfig again;
  EXPECT_TRUE(again.CheckBox1->isChecked());
  EXPECT_EQ(again.TrackBar1->value(), 17);
}

// The registry file is compared byte for byte to show that Cancel wrote nothing, and the controls
// return to the stored or default values, with CheckBox2 unchecked as stored.
TEST(TfrmConfig, CancelKeepsTheSettingsInForceAndTheRegistry) {
  TempRegistry reg;
  RegistryStore().WriteString(kConfig, "CheckBox2", "0");
  TfrmConfig dlg;
  const QByteArray before = QByteArray::fromStdString(ReadAllBytes(reg.path()));
  QTimer::singleShot(0, &dlg, [&] {
    dlg.CheckBox1->setChecked(true);
    dlg.CheckBox2->setChecked(true);
    dlg.TrackBar1->setValue(25);
    dlg.BitBtn2->click();
  });
  EXPECT_FALSE(dlg.Execute());
  EXPECT_FALSE(dlg.CheckBox1->isChecked());
  EXPECT_FALSE(dlg.CheckBox2->isChecked());
  EXPECT_EQ(dlg.TrackBar1->value(), 4);
  EXPECT_EQ(dlg.Label5->text(), "400");
  EXPECT_EQ(QByteArray::fromStdString(ReadAllBytes(reg.path())), before);
  // Closing by the window (Escape) is a cancel too.
  QTimer::singleShot(0, &dlg, [&] {
    dlg.CheckBox4->setChecked(false);
    dlg.reject();
  });
  EXPECT_FALSE(dlg.Execute());
  EXPECT_TRUE(dlg.CheckBox4->isChecked());
}

// Controls added at run time with names in the same style as the dialog's own are loaded and saved
// by LoadFromRegistry and SaveToRegistry; a slider with nothing stored keeps its current position.
TEST(TfrmConfig, AnAddedCheckBoxOrSliderIsStoredWithoutFurtherCode) {
  TempRegistry reg;
  RegistryStore().WriteString(kConfig, "CheckBoxExtra", "1");
  TfrmConfig dlg;
  auto *extra = new QCheckBox("Extra", &dlg);
  extra->setObjectName("CheckBoxExtra");
  auto *slider = new QSlider(Qt::Horizontal, &dlg);
  slider->setObjectName("TrackBarExtra");
  slider->setRange(0, 9);
  slider->setValue(2);
  dlg.LoadFromRegistry();
  EXPECT_TRUE(extra->isChecked());
  EXPECT_EQ(slider->value(), 2);  // absent: its current position
  slider->setValue(8);
  dlg.SaveToRegistry();
  EXPECT_EQ(RegistryStore().ReadString(kConfig, "TrackBarExtra", "?"), "8");
}

// The code page of the game's texts is put into effect by the dialog itself:
// when it reads the registry (before any project loads) and when "Ok" stores it.
class TfrmConfigCodePage : public ::testing::Test {
protected:
  // Restores the default so a code page set by one test does not carry into the next.
  void TearDown() override { SetCodePage(DefaultCodePage); }
  TempRegistry reg;
};

// Even with KOI8-R in effect beforehand, creating the dialog with nothing stored puts Windows-1252
// into effect and writes nothing; the list includes ISO-8859-5 and ends with UTF-8.
TEST_F(TfrmConfigCodePage, Windows1252UnlessStoredOtherwise) {
  SetCodePage("KOI8-R");
  TfrmConfig dlg;
  EXPECT_EQ(dlg.ComboBox1->currentText(), "Windows-1252");
  EXPECT_EQ(CodePage(), "Windows-1252");
  EXPECT_GE(dlg.ComboBox1->findText("ISO-8859-5"), 0);
  EXPECT_EQ(dlg.ComboBox1->itemText(dlg.ComboBox1->count() - 1), "UTF-8");
  EXPECT_FALSE(RegistryStore().ValueExists(kConfig, "ComboBox1"));
}

// Stored names match regardless of case ("iso-8859-5" becomes "ISO-8859-5"); an unknown or empty
// name falls back to Windows-1252.
TEST_F(TfrmConfigCodePage, StoredCodePageIsInEffectOnceTheDialogIsCreated) {
  struct Case {
    const char *stored;
    const char *inEffect;
  };
  for (const Case &c : {Case{"UTF-8", "UTF-8"}, Case{"iso-8859-5", "ISO-8859-5"}, Case{"EBCDIC-37", "Windows-1252"},
                        Case{"", "Windows-1252"}}) {
    RegistryStore().WriteString(kConfig, "ComboBox1", c.stored);
    TfrmConfig dlg;
    EXPECT_EQ(dlg.CodePageName(), c.inEffect) << c.stored;
    EXPECT_EQ(CodePage(), c.inEffect) << c.stored;
  }
}

// Cancel neither applies nor stores the chosen code page; Ok does both, and ToDisplay then
// converts text with KOI8-R.
TEST_F(TfrmConfigCodePage, OkStoresAndAppliesCancelChangesNothing) {
  TfrmConfig dlg;
  QTimer::singleShot(0, &dlg, [&] {
    dlg.ComboBox1->setCurrentText("KOI8-R");
    dlg.BitBtn2->click();
  });
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(dlg.CodePageName(), "Windows-1252");
  EXPECT_EQ(CodePage(), "Windows-1252");
  EXPECT_FALSE(RegistryStore().ValueExists(kConfig, "ComboBox1"));

  QTimer::singleShot(0, &dlg, [&] {
    dlg.ComboBox1->setCurrentText("KOI8-R");
    // Choosing alone changes nothing yet.
    EXPECT_EQ(CodePage(), "Windows-1252");
    dlg.BitBtn1->click();
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(CodePage(), "KOI8-R");
  EXPECT_EQ(RegistryStore().ReadString(kConfig, "ComboBox1", "?"), "KOI8-R");
  EXPECT_EQ(ToDisplay("\xF0\xD2\xC9\xD7\xC5\xD4"), QString::fromUtf8("Привет"));
}
