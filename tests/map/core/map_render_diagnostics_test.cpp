/*
 * Runs the probe program once per case and checks the text it prints, because the switch is read a
 * single time per process and could not be varied inside this one. runProbe prepares the child's
 * environment and returns its trimmed output; the tests compare that output directly or parse it
 * as the JSON of a snapshot.
 */
#include <velto/map/map_render_diagnostics.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace velto::map {
namespace {

// Runs the probe with the variable set (or unset when value is null) and returns its output.
QString runProbe(const char* mode, const char* value) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The child starts from a copy of this process's environment, so an inherited value must go
  // first or the unset case would not be unset.
  environment.remove("VELTO_MAP_RENDER_DIAGNOSTICS");
  if (value != nullptr) {
    environment.insert("VELTO_MAP_RENDER_DIAGNOSTICS", QString::fromUtf8(value));
  }
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(VELTO_DIAGNOSTICS_PROBE), {QString::fromLatin1(mode)});
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(MapRenderDiagnostics, SwitchIsReadOncePerProcess) {
  // In these cases the first character decides: nothing or a leading '0' means off, so "0yes" is
  // off while " 0", which starts with a space, is on. The second word is printed after the probe
  // flipped the variable and must repeat the first.
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {nullptr, "off off"}, {"", "off off"}, {"0", "off off"}, {"0yes", "off off"},
      {"1", "on on"},       {" 0", "on on"}, {"yes", "on on"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runProbe("switch", c.value), c.expected) << (c.value ? c.value : "(unset)");
  }
}

TEST(MapRenderDiagnostics, ExactlyOneThreadWinsTheLogClaim) {
  // Eight racing threads: one winner; 9999 is before the next slot (10000), which then succeeds.
  EXPECT_EQ(runProbe("race", "1"), "1 0 1");
  // With the switch off no claim succeeds, not even the one at 10000.
  EXPECT_EQ(runProbe("race", nullptr), "0 0 0");
}

TEST(MapRenderDiagnostics, SnapshotKeys) {
  const QJsonObject on = QJsonDocument::fromJson(runProbe("snapshot", "1").toUtf8()).object();
  EXPECT_EQ(on.keys(), QStringList({"counts", "elapsed_ms", "kind", "max_duration_ms", "total_duration_ms"}));
  EXPECT_EQ(on.value("kind").toString(), "velto_map_render_diagnostics");
  const QJsonObject counts = on.value("counts").toObject();
  EXPECT_EQ(counts.size(), MapRenderDiagnostics::kCounterCount);
  for (const char* name : MapRenderDiagnostics::CounterNames) {
    EXPECT_TRUE(counts.contains(QString::fromLatin1(name))) << name;
  }
  EXPECT_EQ(counts.value("zoom_change").toInt(), 2);
  EXPECT_EQ(counts.value("tile_decode_completion").toInt(), 1);
  // The two zoom changes went through count(), which records no duration, so only the kind timed
  // by a Scope appears.
  EXPECT_EQ(on.value("total_duration_ms").toObject().keys(), QStringList({"tile_decode_completion"}));
  EXPECT_GE(on.value("max_duration_ms").toObject().value("tile_decode_completion").toDouble(), 2.0);

  const QJsonObject off = QJsonDocument::fromJson(runProbe("snapshot", "0").toUtf8()).object();
  EXPECT_EQ(off.value("counts").toObject().value("zoom_change").toInt(), 0);
  EXPECT_TRUE(off.value("total_duration_ms").toObject().isEmpty());
  EXPECT_TRUE(off.value("max_duration_ms").toObject().isEmpty());
}

}  // namespace
}  // namespace velto::map
