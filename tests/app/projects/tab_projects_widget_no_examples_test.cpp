// The Projects page with the built-in examples switched off before the GUI preferences are first
// read (a program of its own, since they are read once per process).

#include "disk_gui_store.h"
#include "scoped_env.h"

#include <velto/app/projects/tab_projects_widget.h>
#include <velto/config/gui_language.h>
#include <velto/config/gui_preferences.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

TEST(ProjectsPageWithoutExamples, HasNoExamplesButtonAndOpensNoLibrary) {
  QTemporaryDir home;
  velto::test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toStdString());
  test::DiskGuiStore disk;
  ASSERT_TRUE(
      velto::config::GuiPreferences::update(QStringLiteral("gui"), {{"examples_builtin_enable", false}}));
  ProjectsWidget page;
  EXPECT_EQ(page.findChild<QPushButton*>(QStringLiteral("projectsBrowseExamplesButton")), nullptr);

  bool shown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  watch.start(10);
  page.browseExamples();
  QApplication::processEvents();
  EXPECT_FALSE(shown);

  // A language switch goes past the missing button.
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(page.findChild<QPushButton*>(QStringLiteral("projectsGraphFitButton"))->text(),
            "Graph einpassen");
  velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

}  // namespace
}  // namespace velto::app
