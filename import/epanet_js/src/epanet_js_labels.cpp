// Labels the run cannot take as EPANET IDs: the toolkit's own rule for an ID and the run's ID
// name spaces (the checks the window's editors ask at Save) decide, so that an import never hands
// the first run an ID it refuses. Each such record keeps its data under a generated id, and a
// warning names the label, why and the id it got.

#include "epanet_js_internal.h"

#include <velto/simulation/epanet_edit_refusals.h>

#include <velto_epanet.h>
#include <velto_epanet_ids.h>

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <string_view>

namespace velto::epanet_js {

namespace {

// The tables whose labels become EPANET IDs.
const QStringList& labelledTables() {
  static const QStringList tables{QStringLiteral("junctions"), QStringLiteral("reservoirs"),
                                  QStringLiteral("tanks"),     QStringLiteral("pipes"),
                                  QStringLiteral("pumps"),     QStringLiteral("valves"),
                                  QStringLiteral("patterns"),  QStringLiteral("curves")};
  return tables;
}

struct LabelSource {
  QString table;
  qint64 id = 0;
};

// Where the records to relabel came from, looked up only when there are any.
QHash<QUuid, LabelSource> labelSources(const EpanetJsProjectSnapshot& snapshot,
                                       const EpanetJsProjectIdMap& ids, const QSet<QUuid>& wanted) {
  QHash<QUuid, LabelSource> sources;
  for (const QString& name : labelledTables()) {
    const EpanetJsTableSnapshot* table = snapshot.table(name);
    if (table == nullptr) {
      continue;
    }
    for (const EpanetJsRow& row : table->rows) {
      const std::optional<qint64> id =
          EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("id")));
      if (id && ids.contains(name, *id) && wanted.contains(ids.uuidFor(name, *id))) {
        sources.insert(ids.uuidFor(name, *id), {name, *id});
      }
    }
  }
  return sources;
}

// Every record whose text id the run takes as an EPANET ID.
template <class Visit>
void forEachNamedRecord(model::NetworkHydraulic& network, Visit visit) {
  const auto each = [&](auto& records) {
    for (auto& record : records) {
      visit(record.uuid, record.id);
    }
  };
  each(network.nodes_junctions);
  each(network.nodes_reservoirs);
  each(network.nodes_tanks);
  each(network.links_pipes);
  each(network.links_pumps);
  each(network.links_valves);
  each(network.patterns_time);
  each(network.curves_tank_volume);
  each(network.curves_pump_head);
  each(network.curves_pump_efficiency);
  each(network.curves_valve_headloss);
  each(network.curves_valve_characteristic);
  each(network.curves_generic);
}

// What a label holds that is no text: a NUL or another control character, or what SQLite made of
// bytes that are not UTF-8.
bool holdsNonText(const QString& label) {
  for (const QChar c : label) {
    const char16_t unit = c.unicode();
    if (unit < 0x20 || (unit >= 0x7f && unit <= 0x9f) || unit == 0xfffd) {
      return true;
    }
  }
  return !QStringView(label).isValidUtf16();
}

// The label as a message can show it: control characters written as \uXXXX.
QString shownLabel(const QString& label) {
  QString shown;
  for (const QChar c : label) {
    const char16_t unit = c.unicode();
    if (unit < 0x20 || (unit >= 0x7f && unit <= 0x9f) || c.isSurrogate()) {
      shown += QStringLiteral("\\u%1").arg(int(unit), 4, 16, QLatin1Char('0'));
    } else {
      shown += c;
    }
  }
  return shown;
}

// Why the toolkit refuses the label as an ID, or nothing.
std::optional<QString> invalidIdReason(const QString& label) {
  if (holdsNonText(label)) {
    return QCoreApplication::translate("EpanetJsImport",
                                       "which holds a NUL, a control character or bytes that are not UTF-8");
  }
  const QByteArray bytes = label.toUtf8();
  if (!epanet::validId(std::string_view(bytes.constData(), size_t(bytes.size())))) {
    return QCoreApplication::translate("EpanetJsImport",
                                       "which is not a valid EPANET ID (an ID has 1 to %1 bytes and no "
                                       "spaces, tabs, double quotes or semicolons)")
        .arg(int(EN_MAXID));
  }
  return std::nullopt;
}

struct Relabel {
  QString label;  // as the project holds it (trimmed)
  QString reason;
  QString code;
};

// junctions-17, or that with the first suffix that no record's id holds yet, so that a generated id
// never meets a label of the project. The table's name is cut short where the id and its suffix
// would pass the longest EPANET ID (reservoirs--9223372036854775808 already fills it).
QString freshId(const LabelSource& source, QSet<QString>& used) {
  const auto fitted = [&](const QString& tail) {
    const QString number = QStringLiteral("-%1%2").arg(source.id).arg(tail);
    return source.table.left(std::max<qsizetype>(1, qsizetype(EN_MAXID) - number.size())) + number;
  };
  QString id = fitted(QString());
  for (int suffix = 2; used.contains(id); ++suffix) {
    id = fitted(QStringLiteral("-%1").arg(suffix));
  }
  used.insert(id);
  return id;
}

}  // namespace

void EpanetJsLabels::settleRunnableLabels(const EpanetJsProjectSnapshot& snapshot,
                                          EpanetJsProjectConversionResult& result) {
  QHash<QUuid, Relabel> relabels;
  forEachNamedRecord(result.network, [&](const QUuid& uuid, const QString& id) {
    if (const std::optional<QString> reason = invalidIdReason(id)) {
      relabels.insert(uuid, {id, *reason, QStringLiteral("invalid-entity-label")});
    }
  });
  // The run's name spaces keep the first record of an ID and refuse each later one. A label that
  // is no ID at all takes no part: it is replaced below by an id no record holds.
  for (const simulation::HydraulicSimulationStatus& refusal :
       simulation::epanetEditRefusals(model::NetworkHydraulic(), result.network)) {
    if (!refusal.details.isEmpty() &&
        refusal.details.constFirst().startsWith(QLatin1String("Duplicate ID: ")) &&
        !relabels.contains(refusal.entity_uuid)) {
      relabels.insert(refusal.entity_uuid,
                      {refusal.entity_id, refusal.message, QStringLiteral("duplicate-entity-label")});
    }
  }
  if (relabels.isEmpty()) {
    return;
  }
  const QSet<QUuid> wanted(relabels.keyBegin(), relabels.keyEnd());
  const QHash<QUuid, LabelSource> sources = labelSources(snapshot, result.idMap, wanted);
  QSet<QString> used;
  forEachNamedRecord(result.network, [&](const QUuid&, const QString& id) { used.insert(id); });
  forEachNamedRecord(result.network, [&](const QUuid& uuid, QString& id) {
    const auto relabel = relabels.constFind(uuid);
    const auto source = sources.constFind(uuid);
    if (relabel == relabels.constEnd() || source == sources.constEnd()) {
      return;
    }
    id = freshId(*source, used);
    const QString message =
        relabel->code == QLatin1String("invalid-entity-label")
            ? QCoreApplication::translate("EpanetJsImport",
                                          "epanet-js %1 id %2 has label '%3', %4; VELTO generated id '%5'.")
            : QCoreApplication::translate("EpanetJsImport",
                                          "epanet-js %1 id %2 has label '%3': %4; VELTO generated id '%5'.");
    appendEpanetJsWarning(result, relabel->code,
                          message.arg(source->table, QString::number(source->id), shownLabel(relabel->label),
                                      relabel->reason, id),
                          source->table, source->id);
  });
}

}  // namespace velto::epanet_js
