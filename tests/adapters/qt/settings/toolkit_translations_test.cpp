// Message boxes and the other toolkit dialogs speak the UI language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include "qt/settings/toolkit_translations.h"

namespace tarsel::testing {
namespace {

// Builds a throwaway message box holding both Ok and Cancel so either button exists to ask for,
// and strips the '&' mnemonic markers so the comparison sees only the visible words.
QString ButtonText(QMessageBox::StandardButton which) {
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  return box.button(which)->text().remove(QLatin1Char('&'));
}

TEST(ToolkitTranslations, ChineseMessageBoxButtonsAreChineseAndEnglishOnesStayEnglish) {
  {
    ToolkitTranslations english;
    ASSERT_TRUE(english.Install(Language::English));
    EXPECT_EQ(ButtonText(QMessageBox::Ok), QStringLiteral("OK"));
  }
  {
    // Each installer lives only inside its braces, so the English one is gone before the Chinese
    // one is installed and the final check sees neither.
    ToolkitTranslations chinese;
    ASSERT_TRUE(chinese.Install(Language::Chinese)) << "toolkit translations not installed";
    EXPECT_EQ(ButtonText(QMessageBox::Ok), QStringLiteral("确定"));
    EXPECT_EQ(ButtonText(QMessageBox::Cancel), QStringLiteral("取消"));
  }
  // Removed with its owner.
  EXPECT_EQ(ButtonText(QMessageBox::Cancel), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace tarsel::testing
