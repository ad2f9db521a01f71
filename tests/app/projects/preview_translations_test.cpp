/*
 * Switches the GUI language and checks the texts that result, for seeded preview data and for
 * dialogs. The data is seeded once in German and then rewritten in place as the language changes,
 * with the sources object filled by the seeding passed to each retranslation. The dialogs are
 * built after the switch they are checked under. The language belongs to one shared instance, so
 * the fixture puts English back after each test.
 */
#include <velto/app/projects/example_library_dialog.h>
#include <velto/app/projects_client/project_preview_catalogue.h>
#include <velto/config/gui_language.h>

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

// The demonstration data and the example library under the compiled catalogues.
class PreviewCatalogueTranslationTest : public ::testing::Test {
protected:
  void TearDown() override {
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    // A null receiver means all objects: LanguageChange events still queued are delivered now, so
    // they cannot arrive in the middle of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  }

  static void activate(const char* code) {
    // A failed assertion returns from this helper only; the calling test runs on in the old
    // language and its text checks then fail too.
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QString::fromLatin1(code))) << code;
  }

  // Flattens the previews in a fixed order, so one differing text makes two lists unequal. Branch
  // names are left out.
  static QStringList texts(const QList<ProjectPreviewData>& previews) {
    QStringList all;
    for (const ProjectPreviewData& project : previews) {
      all << project.name << project.description;
      for (const ProjectPreviewBranch& branch : project.branches)
        all << branch.description;
      for (const ProjectPreviewRevision& revision : project.revisions)
        all << revision.author << revision.summary << revision.message;
    }
    return all;
  }
};

TEST_F(PreviewCatalogueTranslationTest, GermanEnglishGermanRestoresUntouchedAndKeepsEdited) {
  activate("de");
  QList<ProjectPreviewData> previews;
  PreviewTranslationSources sources;
  seedDemonstrationCatalogue(previews, sources);
  EXPECT_EQ(previews[0].name, QStringLiteral("Beispielnetz Nord"));
  EXPECT_EQ(previews[0].revisions[0].author, QStringLiteral("Vorschau-Autor"));
  EXPECT_EQ(previews[0].branches[1].name, QStringLiteral("pressure-study"));
  // The edit comes before the snapshot, so the final comparison also demands that this name
  // survives both switches.
  previews[1].name = QStringLiteral("Meine Station");
  const QStringList german = texts(previews);

  activate("en");
  const PreviewRetranslation english = retranslatePreviews(previews, sources);
  EXPECT_TRUE(english.changed);
  EXPECT_EQ(previews[0].name, QStringLiteral("Sample North Network"));
  EXPECT_EQ(previews[0].revisions[3].message, QStringLiteral("Network baseline"));
  EXPECT_EQ(previews[1].name, QStringLiteral("Meine Station"));
  // Edits are told apart by field: the renamed project still gets its description in English.
  EXPECT_EQ(previews[1].description, QStringLiteral("Another fictional project in this GUI preview."));
  // The previous name reported is the seeded German text, not the edited "Meine Station".
  EXPECT_EQ(english.previousNames.value(QStringLiteral("preview-south")),
            QStringLiteral("Beispiel-Pumpstation"));

  activate("de");
  EXPECT_TRUE(retranslatePreviews(previews, sources).changed);
  EXPECT_EQ(texts(previews), german);
}

TEST_F(PreviewCatalogueTranslationTest, ExampleDialogsFollowTheLanguageAndArabicRunsRightToLeft) {
  const QList<velto::app::BuiltinExampleRevision> examples{
      {QStringLiteral("KY4"), QStringLiteral("ky4.inp"), QStringLiteral(":/ex/ky4.inp"), QString()}};
  activate("de");
  ExampleLibraryDialog german(examples, true);
  EXPECT_EQ(german.windowTitle(), QStringLiteral("Beispielbibliothek"));
  ExampleCreateProjectDialog create(examples[0], {}, QString(), {});
  EXPECT_EQ(create.windowTitle(), QStringLiteral("Projekt aus KY4 erstellen (Vorschau)"));

  activate("ar");
  ExampleLibraryDialog arabic(examples, true);
  EXPECT_EQ(arabic.windowTitle(), QStringLiteral("مكتبة الأمثلة"));
  EXPECT_EQ(arabic.layoutDirection(), Qt::RightToLeft);
}

}  // namespace
}  // namespace velto::app
