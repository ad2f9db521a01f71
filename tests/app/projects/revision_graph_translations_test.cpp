#include <velto/config/gui_language.h>

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

// The GPU scene's fold card texts under the compiled catalogues, with each language's plural form.
class RevisionGraphFoldTranslationTest : public ::testing::Test {
protected:
  void TearDown() override {
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  }
};

TEST_F(RevisionGraphFoldTranslationTest, FoldCountsTakeEachLanguagesPluralAndTheHintTranslates) {
  struct Case {
    const char* language;
    int hidden;
    const char* count;
    const char* hint;
  };
  const Case cases[] = {
      {"en", 1, "+ 1 hidden revision(s)", "Click to unfold"},
      {"de", 1, "+ 1 verborgene Revision", "Zum Aufklappen klicken"},
      {"de", 7, "+ 7 verborgene Revisionen", "Zum Aufklappen klicken"},
      {"fr", 1, "+ 1 révision masquée", "Cliquer pour déplier"},
      {"fr", 7, "+ 7 révisions masquées", "Cliquer pour déplier"},
      {"es", 1, "+ 1 revisión oculta", "Haga clic para desplegar"},
      {"es", 7, "+ 7 revisiones ocultas", "Haga clic para desplegar"},
      {"ar", 1, "+ مراجعة مخفية واحدة", "انقر للتوسيع"},
      {"ar", 2, "+ مراجعتان مخفيتان", "انقر للتوسيع"},
      {"ar", 5, "+ 5 مراجعات مخفية", "انقر للتوسيع"},
      {"ar", 40, "+ 40 مراجعة مخفية", "انقر للتوسيع"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.hidden));
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QString::fromLatin1(c.language)));
    EXPECT_EQ(
        QCoreApplication::translate("ProjectRevisionGraph", "+ %n hidden revision(s)", nullptr, c.hidden),
        QString::fromUtf8(c.count));
    EXPECT_EQ(QCoreApplication::translate("ProjectRevisionGraph", "Click to unfold"),
              QString::fromUtf8(c.hint));
  }
}

}  // namespace
}  // namespace velto::app
