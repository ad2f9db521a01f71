/*
 * Exercises a combo-like widget whose rows carry check boxes and whose button sums up the ticked
 * ones. Items go in through the public calls, after which the tests compare the button text, the
 * checked lists and the signals counted by spies.
 */
#include <velto/app/widgets/combo_checkboxes.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Each item's data is its text in lower case.
void addTicked(velto::app::ComboCheckboxes& combo, const QStringList& texts) {
  for (const QString& text : texts) {
    combo.addItem(text, text.toLower(), true);
  }
}

}  // namespace

TEST(ComboCheckboxes, SummaryFollowsTickedItemsAndLimit) {
  struct Case {
    int limit;
    QStringList ticked;
    QString summary;
  };
  // Up to `limit` ticked texts are spelled out and the rest become a count: four ticks with limit
  // 2 give "A, B +2". With nothing ticked a fixed text appears.
  const QList<Case> cases{
      {3, {}, QStringLiteral("None Selected")},
      {3, {"X", "Y", "Z"}, QStringLiteral("X, Y, Z")},
      {3, {"X", "Y", "Z", "W"}, QStringLiteral("X, Y, Z +1")},
      {2, {"A", "B", "C", "D"}, QStringLiteral("A, B +2")},
      {0, {"X", "Y"}, QStringLiteral("X +1")},  // a limit below 1 counts as 1
  };
  for (const Case& c : cases) {
    velto::app::ComboCheckboxes combo;
    combo.setSummaryLimit(c.limit);
    addTicked(combo, c.ticked);
    EXPECT_EQ(combo.summaryButton()->text(), c.summary) << c.ticked.join(',').toStdString();
  }
}

TEST(ComboCheckboxes, ReportsEachRealChangeOnceWithItsIndex) {
  velto::app::ComboCheckboxes combo;
  combo.addItem(QStringLiteral("CHEMICAL"), 1, true, QStringLiteral("tip"));
  combo.addItem(QStringLiteral("AGE"), 2, false);
  combo.addItem(QStringLiteral("TRACE"), 3, true);
  // The spies attach after the items are added, so the counts start at zero.
  QSignalSpy changed(&combo, &velto::app::ComboCheckboxes::itemCheckedChanged);
  QSignalSpy setChanged(&combo, &velto::app::ComboCheckboxes::checkedItemsChanged);

  combo.setItemChecked(0, true);   // already ticked
  combo.setItemChecked(7, false);  // no such item
  EXPECT_EQ(changed.count(), 0);

  combo.setItemChecked(1, true);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
  EXPECT_TRUE(changed.at(0).at(1).toBool());
  EXPECT_EQ(setChanged.count(), 1);

  // A user's click on the row's check box reports the same way.
  combo.itemCheckBox(2)->click();
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(1).at(0).toInt(), 2);
  EXPECT_FALSE(changed.at(1).at(1).toBool());

  // Item 1 was ticked by code and item 2 unticked by the click, which leaves 0 and 1.
  EXPECT_EQ(combo.checkedIndexes(), (QList<int>{0, 1}));
  EXPECT_EQ(combo.checkedTexts(), (QStringList{"CHEMICAL", "AGE"}));
  EXPECT_EQ(combo.checkedData(), (QList<QVariant>{1, 2}));
  EXPECT_EQ(combo.itemCheckBox(0)->toolTip(), QStringLiteral("tip"));
  // Indexes outside 0 to 2 yield false, an invalid value or an empty text.
  EXPECT_FALSE(combo.isItemChecked(-1));
  EXPECT_FALSE(combo.itemData(3).isValid());
  EXPECT_TRUE(combo.itemText(3).isEmpty());
}

TEST(ComboCheckboxes, InsertsClampedAndClearsWithoutSignals) {
  velto::app::ComboCheckboxes combo;
  combo.addItem(QStringLiteral("B"), 2, true);
  // Position -5 becomes the front and 99 the end, giving A, B, C.
  combo.insertItem(-5, QStringLiteral("A"), 1, true, QString());
  combo.insertItem(99, QStringLiteral("C"), 3, false, QString());
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("A"));
  EXPECT_EQ(combo.itemText(2), QStringLiteral("C"));

  combo.setItemText(1, QStringLiteral("Bee"));
  // Renaming a ticked item updates the summary at once; C is absent because it is unticked.
  EXPECT_EQ(combo.summaryButton()->text(), QStringLiteral("A, Bee"));

  QSignalSpy changed(&combo, &velto::app::ComboCheckboxes::itemCheckedChanged);
  combo.clear();
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.summaryButton()->text(), QStringLiteral("None Selected"));
  // Two ticked items vanished, yet no per-item change is reported.
  EXPECT_EQ(changed.count(), 0);
}
