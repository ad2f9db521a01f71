// The HEAD and revision network block offscreen: counts with the locale's separators and the
// fallbacks of bad counts, the total line, messages and their rendering after a language switch.

#include <velto/app/projects/revision_network_overview.h>
#include <velto/config/gui_language.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

using Message = RevisionNetworkOverview::Message;

QStringList values(const RevisionNetworkOverview& block) {
  QStringList texts;
  for (const QLabel* label : block.countValues)
    texts << label->text();
  return texts;
}

class LocaleScope {
public:
  explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(previous_); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

private:
  QLocale previous_;
};

TEST(NetworkOverview, StartsCheckingWithNoCounts) {
  RevisionNetworkOverview block;
  EXPECT_EQ(block.objectName(), "projectsRevisionNetworkOverview");
  EXPECT_EQ(block.summaryStatusLabel->text(), "Checking network…");
  EXPECT_EQ(values(block), QStringList(6, QStringLiteral("\u2014")));
  EXPECT_EQ(block.totalCount, -1);
  EXPECT_EQ(block.countValues[5]->objectName(), "projectsNetworkCount5");
  EXPECT_EQ(block.countCaptionLabels[2]->text(), "Reservoirs");
  EXPECT_EQ(block.deleteButton->text(), "Delete revision and later history…");
  block.show();
  EXPECT_FALSE(block.formHost->isVisible());
}

TEST(NetworkOverview, CountsUseTheLocaleAndBadValuesShowZero) {
  struct Case {
    const char* what;
    QLocale locale;
    QJsonObject counts;
    int total;
    QStringList shown;
    const char* totalLine;
  };
  const std::vector<Case> cases = {
      {"english separators, missing valves",
       QLocale(QLocale::English, QLocale::UnitedStates),
       {{"junctions", 9}, {"pipes", 1234}},
       1243,
       {"9", "1,234", "0", "0", "0", "0"},
       "Total hydraulic entities: 1,243"},
      {"german separators",
       QLocale(QLocale::German, QLocale::Germany),
       {{"pipes", 1234}},
       123456,
       {"0", "1.234", "0", "0", "0", "0"},
       "Total hydraulic entities: 123.456"},
      {"beyond an int, fractional, text, negative",
       QLocale(QLocale::English, QLocale::UnitedStates),
       {{"junctions", 3e9}, {"pipes", 2.5}, {"reservoirs", "12"}, {"tanks", -3}, {"pumps", QJsonValue()}},
       0,
       {"0", "0", "0", "-3", "0", "0"},
       "Total hydraulic entities: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LocaleScope scope(c.locale);
    RevisionNetworkOverview block;
    block.showCounts(c.counts, c.total);
    EXPECT_EQ(values(block), c.shown);
    EXPECT_EQ(block.otherCountsLabel->text(), QString::fromUtf8(c.totalLine));
  }
}

TEST(NetworkOverview, ANegativeTotalKeepsTheLineAndClearingRemovesIt) {
  RevisionNetworkOverview block;
  block.showCounts({{"pipes", 4}}, 7);
  block.showCounts({{"pipes", 5}}, -1);
  EXPECT_EQ(block.countValues[1]->text(), "5");
  EXPECT_EQ(block.otherCountsLabel->text(), "Total hydraulic entities: 7");
  EXPECT_EQ(block.totalCount, -1);
  block.clearCounts();
  EXPECT_EQ(block.otherCountsLabel->text(), "");
  EXPECT_EQ(values(block), QStringList(6, QStringLiteral("\u2014")));
}

TEST(NetworkOverview, MessagesRenderByTheirArgumentCount) {
  struct Case {
    Message message;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {{QString(), {"x"}}, ""},
      {{"Network: %1", {"Net1"}}, "Network: Net1"},
      {{"%1 and %2", {"a%2", "b"}}, "a%2 and b"},  // one pass: an argument's marker stays
      {{"%1 %2 %3", {"a", "b", "c"}}, "%1 %2 %3"},
      {{"plain %1", {}}, "plain %1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RevisionNetworkOverview::render(c.message), QString::fromUtf8(c.shown)) << c.shown;
  RevisionNetworkOverview block;
  block.status = {"Network: %1", {"Net1"}};
  block.detail = {"\nSaved private working copy · generation %1", {"7"}};
  block.refreshStatus();
  EXPECT_EQ(block.summaryStatusLabel->text(), "Network: Net1\nSaved private working copy · generation 7");
  block.setStatus({"Checking network…", {}});
  EXPECT_EQ(block.detail, Message());
  EXPECT_EQ(block.summaryStatusLabel->text(), "Checking network…");
}

TEST(NetworkOverview, AStatusSetInEnglishReadsInTheNewLanguageAfterASwitch) {
  RevisionNetworkOverview block;
  block.setStatus({"Network: %1", {"Net1"}});
  block.showCounts({{"pipes", 2}}, 1234);
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate("de"));
  QCoreApplication::processEvents();
  const QString status = block.summaryStatusLabel->text();
  const QString caption = block.countCaptionLabels[1]->text();
  const QString total = block.otherCountsLabel->text();
  const QString open = block.openButton->text();
  velto::config::GuiLanguage::instance().restore();
  QCoreApplication::processEvents();
  EXPECT_EQ(status, "Netz: Net1");
  EXPECT_EQ(caption, "Rohre");
  EXPECT_TRUE(total.startsWith(QString::fromUtf8("Hydraulische Objekte insgesamt: "))) << total.toStdString();
  EXPECT_EQ(open, QString::fromUtf8("Netz öffnen"));
  EXPECT_EQ(block.summaryStatusLabel->text(), "Network: Net1");
}

}  // namespace
}  // namespace velto::app
