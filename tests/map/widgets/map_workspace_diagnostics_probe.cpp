// Child process of the workspace's diagnostics test: the diagnostics switch is read once per
// process, so each setting of the variable needs a process of its own. Builds the map tab
// offscreen, switches to Distribution Editor once and prints, one per line, "before <snapshot>",
// every information message the switch logged as "log <message>" and "after <snapshot>".

#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/map/map_model.h>
#include <velto/map/map_render_diagnostics.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QApplication>
#include <QJsonDocument>
#include <QStringList>

#include <cstdio>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

QStringList& infoLines() {
  static QStringList lines;
  return lines;
}

void recordInfo(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtInfoMsg)
    infoLines().append(message);
}

QByteArray compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

int main(int argc, char** argv) {
  qunsetenv("DISPLAY");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  velto::test::useMemoryGuiStore();
  using namespace velto::map;
  velto::app::HydraulicData data;
  auto* model = new MapModel;
  auto* monitor = new MapMonitorContainer(nullptr, model, nullptr, nullptr, &data);
  auto* editor = new MapEditorContainer(model, nullptr, nullptr, &data, nullptr, monitor);
  {
    MapWorkspaceWidget workspace(editor, monitor);
    const QByteArray before = compact(MapRenderDiagnostics::snapshot());
    const QtMessageHandler previous = qInstallMessageHandler(recordInfo);
    workspace.setCurrentMode(MapWorkspaceWidget::DistributionEditor);
    qInstallMessageHandler(previous);
    std::printf("before %s\n", before.constData());
    for (const QString& line : infoLines())
      std::printf("log %s\n", line.toUtf8().constData());
    std::printf("after %s\n", compact(MapRenderDiagnostics::snapshot()).constData());
  }
  return 0;
}
