/*
 * Switches the process-wide interface language through GuiLanguage and checks what follows: the
 * active code, the application's layout direction, the stored preference and the texts of live
 * widgets. activate() changes the language, select() also saves it, and restore() takes it from
 * the "interface" preferences group. Widgets learn of a switch through posted LanguageChange
 * events, so a test that looks at widget texts calls deliverLanguageChange() after activate() and
 * before its expectations. Language and direction outlive a single test, which is why the fixture
 * sets English both before and after each one.
 */
#include <velto/app/live_ui_text.h>
#include <velto/config/gui_preferences.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "settings_test_support.h"

namespace {

// Delivers the language-change events that a switch posts to the widgets.
void deliverLanguageChange() {
  // A null receiver stands for all objects that have such an event pending; posted events of other
  // types stay in the queue.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

class GuiLanguageTest : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs from an
    // unknown starting language.
    ASSERT_TRUE(language().activate(QStringLiteral("en")));
  }
  void TearDown() override {
    language().activate(QStringLiteral("en"));
    // Flushes the events of this last switch, so that none is left to reach a widget of the next
    // test.
    deliverLanguageChange();
  }
  static velto::config::GuiLanguage& language() { return velto::config::GuiLanguage::instance(); }
};

TEST_F(GuiLanguageTest, EveryOfferedLanguageActivatesWithItsLayoutDirection) {
  for (const velto::config::GuiLanguageRow& row : velto::config::GuiLanguages) {
    const QString code = QString::fromLatin1(row.code);
    ASSERT_TRUE(language().activate(code)) << row.code;
    EXPECT_EQ(language().code(), code);
    // Arabic is the one code expected to mirror the layout; any further right-to-left language in
    // the table needs this condition extended.
    EXPECT_EQ(QGuiApplication::layoutDirection(),
              code == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
  }
  // The process locale is not touched by a switch.
  EXPECT_EQ(QLocale(), QLocale::system());
}

TEST_F(GuiLanguageTest, ActivatingTheActiveLanguageReappliesTheDirectionOnly) {
  ASSERT_TRUE(language().activate(QStringLiteral("ar")));
  // The direction is put wrong by hand. Otherwise the first activation would already satisfy the
  // last check, and the second one could do nothing unnoticed.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  EXPECT_TRUE(language().activate(QStringLiteral("ar")));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
}

TEST_F(GuiLanguageTest, UnknownOrMalformedCodesChangeNothing) {
  // Arabic as the starting point makes a silent fallback to English visible twice, in the code and
  // in the direction.
  ASSERT_TRUE(language().activate(QStringLiteral("ar")));
  // Covers wrong case, a truncated code, a language that is not offered, an empty code, an
  // overlong one and a trailing space: matching is exact, without trimming or case folding.
  for (const char* code : {"AR", "DE", "d", "pt", "", "deu", "en "}) {
    EXPECT_FALSE(language().activate(QString::fromLatin1(code))) << code;
    EXPECT_EQ(language().code(), QStringLiteral("ar"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  }
}

TEST_F(GuiLanguageTest, RestoreTakesTheStoredLanguageOrEnglish) {
  language().restore();
  EXPECT_EQ(language().code(), QStringLiteral("en"));

  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("interface"), {{"language", "es"}}));
  language().restore();
  EXPECT_EQ(language().code(), QStringLiteral("es"));

  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("interface"), {{"language", "xx"}}));
  language().restore();
  EXPECT_EQ(language().code(), QStringLiteral("en"));
  // Falling back to English leaves the unknown stored code as it was; restore() does not overwrite
  // it.
  EXPECT_EQ(velto::config::GuiPreferences::value(QStringLiteral("interface"), QStringLiteral("language"))
                .toString(),
            QStringLiteral("xx"));

  // A number in place of a string counts as no usable language.
  ASSERT_TRUE(velto::config::GuiPreferences::update(QStringLiteral("interface"), {{"language", 7}}));
  // English is already active here, so French is activated first; the English seen afterwards can
  // then come from restore() alone.
  ASSERT_TRUE(language().activate(QStringLiteral("fr")));
  language().restore();
  EXPECT_EQ(language().code(), QStringLiteral("en"));
}

TEST_F(GuiLanguageTest, SelectSavesOnlyWhatItActivated) {
  ASSERT_TRUE(language().select(QStringLiteral("fr")));
  EXPECT_EQ(language().code(), QStringLiteral("fr"));
  // Comparing the whole group also shows that select() adds no other key to it.
  EXPECT_EQ(velto::config::GuiPreferences::group(QStringLiteral("interface")),
            (QJsonObject{{"language", "fr"}}));

  EXPECT_FALSE(language().select(QStringLiteral("pt")));
  EXPECT_EQ(velto::config::GuiPreferences::group(QStringLiteral("interface")),
            (QJsonObject{{"language", "fr"}}));
}

TEST_F(GuiLanguageTest, BoundRefreshFunctionsRunAtOnceAndOnEachSwitch) {
  QWidget window;
  int first = 0;
  int second = 0;
  velto::app::LiveUiText::bind(&window, [&] { ++first; });
  velto::app::LiveUiText::bind(&window, [&] { ++second; });
  // Both counters are 1 before any switch, because bind() runs the function once itself; callers
  // need not set the initial text separately.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);

  ASSERT_TRUE(language().activate(QStringLiteral("de")));
  deliverLanguageChange();
  // A lower bound, since one switch may refresh more than once. Equal counters show that the
  // second binding neither replaced the first nor runs at a different rate.
  EXPECT_GE(first, 2);
  EXPECT_EQ(first, second);

  const int before = first;
  ASSERT_TRUE(language().activate(QStringLiteral("es")));
  deliverLanguageChange();
  EXPECT_GT(first, before);
  EXPECT_EQ(first, second);
}

TEST_F(GuiLanguageTest, RefreshFunctionsEndWithTheirWidget) {
  int calls = 0;
  {
    QWidget window;
    velto::app::LiveUiText::bind(&window, [&] { ++calls; });
  }
  ASSERT_TRUE(language().activate(QStringLiteral("fr")));
  deliverLanguageChange();
  // The single call is the one made by bind(). The switch comes after the window's destruction and
  // must not reach the function any more.
  EXPECT_EQ(calls, 1);
}

TEST_F(GuiLanguageTest, CaptionsMakeWidgetsWithTheirSourceText) {
  QWidget parent;
  auto* label = velto::app::LiveUiText::caption<QLabel>("Not a catalogue text", &parent);
  auto* button = velto::app::LiveUiText::caption<QPushButton>("Push", &parent);
  // Without a parent this widget belongs to the test, which deletes it at the end; the others are
  // destroyed with the parent on the stack.
  auto* radio = velto::app::LiveUiText::caption<QRadioButton>("Radio", nullptr);
  auto* check = velto::app::LiveUiText::caption<QCheckBox>("Check", &parent);
  EXPECT_EQ(label->parent(), &parent);
  EXPECT_EQ(radio->parent(), nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Not a catalogue text"));
  EXPECT_EQ(button->text(), QStringLiteral("Push"));
  EXPECT_EQ(check->text(), QStringLiteral("Check"));

  // A text that a catalogue lacks stays in English after a switch.
  ASSERT_TRUE(language().activate(QStringLiteral("de")));
  deliverLanguageChange();
  EXPECT_EQ(label->text(), QStringLiteral("Not a catalogue text"));
  delete radio;
}

TEST_F(GuiLanguageTest, CaptionsFollowEachSwitchLive) {
  QWidget parent;
  // QT_TRANSLATE_NOOP yields the plain English literal and merely marks it for extraction under
  // the context "LiveUiText"; the lookup happens at run time.
  auto* title =
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Keyboard Shortcuts"), &parent);
  ASSERT_EQ(title->text(), QStringLiteral("Keyboard Shortcuts"));
  // The order matters: each step starts from the language before it, and the final "en" shows that
  // a translated caption returns to its source text.
  const QList<std::pair<const char*, QString>> expected{
      {"de", QStringLiteral("Tastenkombinationen")},
      {"fr", QStringLiteral("Raccourcis clavier")},
      {"es", QStringLiteral("Atajos de teclado")},
      {"ar", QStringLiteral("\u0627\u062e\u062a\u0635\u0627\u0631\u0627\u062a \u0644\u0648\u062d\u0629 "
                            "\u0627\u0644\u0645\u0641\u0627\u062a\u064a\u062d")},
      {"en", QStringLiteral("Keyboard Shortcuts")},
  };
  for (const auto& [code, text] : expected) {
    ASSERT_TRUE(language().activate(QString::fromLatin1(code)));
    deliverLanguageChange();
    EXPECT_EQ(title->text(), text) << code;
  }
}

TEST_F(GuiLanguageTest, EveryCatalogueTranslatesTheTextsOfEachContext) {
  struct Text {
    const char* context;
    const char* source;
  };
  const Text texts[] = {
      {"LiveUiText", "Reset All to Defaults"},
      {"GuiShortcuts", "Pan up"},
      {"GuiShortcuts", "Globe Navigation (hold)"},
      {"velto::app::GuiShortcutRegistry", "Failed to save the keyboard shortcut configuration."}};
  // English is left out because its text equals the source, which the inequality below would
  // reject.
  for (const char* code : {"de", "fr", "es", "ar"}) {
    ASSERT_TRUE(language().activate(QString::fromLatin1(code)));
    for (const Text& text : texts) {
      // translate() returns the source text when no catalogue has an entry, so a result that
      // differs from the source proves that the entry exists under this exact context.
      const QString translated = QCoreApplication::translate(text.context, text.source);
      EXPECT_FALSE(translated.isEmpty());
      EXPECT_NE(translated, QString::fromUtf8(text.source)) << code << " " << text.source;
    }
  }
}

}  // namespace
