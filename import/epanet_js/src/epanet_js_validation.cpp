/*
 * Checks a loaded epanet-js project for broken ids, broken node references and unusable
 * coordinates, and records what it finds in the conversion result. registerEntityIds also fills
 * the id map in that result, and validateLinkEndpointReferences reads the map, so registration has
 * to come first. Findings on ids and references don't stop the checks: each is appended and the
 * loop goes on, so one pass can report many problems. Only the projection check returns a verdict,
 * where false means that the stored coordinates cannot be used.
 */
#include "epanet_js_internal.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <map>

namespace velto::epanet_js {

namespace {

// Case, spaces, underscores and hyphens are dropped before the comparison, so "X-Y Grid" becomes
// "xygrid" and matches. Text with nothing left after that is not a local grid.
bool localGridProjectionToken(const QString& text) {
  QString token = text.trimmed().toLower();
  token.remove(QLatin1Char(' '));
  token.remove(QLatin1Char('_'));
  token.remove(QLatin1Char('-'));
  static const QStringList tokens{QStringLiteral("xy"),        QStringLiteral("xygrid"),
                                  QStringLiteral("grid"),      QStringLiteral("localgrid"),
                                  QStringLiteral("cartesian"), QStringLiteral("local"),
                                  QStringLiteral("none")};
  return !token.isEmpty() && tokens.contains(token);
}

// Finds ids used by more than one table of a domain. Absent tables and non-integer ids are passed
// over here, since registerEntityIds reports the latter. The ordered map makes the errors come out
// by ascending id.
void reportAmbiguousDomainIds(const EpanetJsProjectSnapshot& snapshot, const QStringList& tables,
                              const QString& domain, EpanetJsProjectConversionResult& result) {
  std::map<qint64, QStringList> tablesById;
  for (const QString& name : tables) {
    const EpanetJsTableSnapshot* table = snapshot.table(name);
    if (table == nullptr) {
      continue;
    }
    for (const EpanetJsRow& row : table->rows) {
      if (const auto id = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("id")))) {
        tablesById[*id].append(name);
      }
    }
  }
  for (auto& [id, names] : tablesById) {
    // An id repeated inside one table adds that table's name twice. Without this step, two rows
    // with id 7 in the same table would count as two tables; that case is reported as a duplicate
    // by registerEntityIds.
    names.removeDuplicates();
    if (names.size() > 1) {
      // The error is filed under the first table holding the id, in the order of the list passed
      // in, and its text names them all.
      appendEpanetJsError(
          result, QStringLiteral("ambiguous-%1-id").arg(domain),
          QCoreApplication::translate("EpanetJsImport", "epanet-js %1 id %2 occurs in multiple tables: %3.")
              .arg(domain)
              .arg(id)
              .arg(names.join(QStringLiteral(", "))),
          names.first(), id);
    }
  }
}

}  // namespace

// Works table by table, so the same id in two tables is no duplicate here;
// validateReferenceDomains judges that.
void EpanetJsValidation::registerEntityIds(const EpanetJsProjectSnapshot& snapshot,
                                           EpanetJsProjectConversionResult& result) {
  for (const QString& name : EpanetJsProjectIdentity::entityTables()) {
    const EpanetJsTableSnapshot* table = snapshot.table(name);
    if (table == nullptr) {
      continue;
    }
    // Without the column each row would fail on its own, so a single error stands for the whole
    // table.
    if (!table->hasColumn(QStringLiteral("id"))) {
      appendEpanetJsError(
          result, QStringLiteral("missing-id-column"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js table '%1' has no id column.").arg(name),
          name);
      continue;
    }
    QSet<qint64> seen;
    seen.reserve(table->rows.size());
    for (const EpanetJsRow& row : table->rows) {
      const std::optional<qint64> id =
          EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("id")));
      if (!id) {
        appendEpanetJsError(
            result, QStringLiteral("invalid-source-id"),
            QCoreApplication::translate("EpanetJsImport",
                                        "epanet-js table '%1' contains a row with a non-integer id.")
                .arg(name),
            name);
        continue;
      }
      // The first row with an id keeps it. For ids 5, 5, 6 the map receives 5 and 6, and the
      // second 5 yields one error.
      if (seen.contains(*id)) {
        appendEpanetJsError(
            result, QStringLiteral("duplicate-source-id"),
            QCoreApplication::translate("EpanetJsImport", "epanet-js table '%1' contains duplicate id %2.")
                .arg(name)
                .arg(*id),
            name, *id);
        continue;
      }
      seen.insert(*id);
      QString error;
      // The map can refuse an id for its own reasons; the text it writes to error becomes the
      // message.
      if (!result.idMap.registerId(name, *id, &error)) {
        appendEpanetJsError(result, QStringLiteral("id-map-registration-failed"), error, name, *id);
      }
    }
  }
}

// Ids must be unique across the whole domain, not just per table, because a reference such as
// start_node_id holds a bare number without naming the table it points into.
void EpanetJsValidation::validateReferenceDomains(const EpanetJsProjectSnapshot& snapshot,
                                                  EpanetJsProjectConversionResult& result) {
  reportAmbiguousDomainIds(snapshot, EpanetJsProjectIdentity::nodeTables(), QStringLiteral("node"), result);
  reportAmbiguousDomainIds(snapshot, EpanetJsProjectIdentity::linkTables(), QStringLiteral("link"), result);
}

// Needs the id map filled by registerEntityIds; with an empty map each integer endpoint would be
// reported as missing.
void EpanetJsValidation::validateLinkEndpointReferences(const EpanetJsProjectSnapshot& snapshot,
                                                        EpanetJsProjectConversionResult& result) {
  for (const QString& name : EpanetJsProjectIdentity::linkTables()) {
    const EpanetJsTableSnapshot* table = snapshot.table(name);
    if (table == nullptr) {
      continue;
    }
    // Both columns are required, and a table lacking either is skipped after one error, so its
    // rows don't add one more each.
    if (!table->hasColumn(QStringLiteral("start_node_id")) ||
        !table->hasColumn(QStringLiteral("end_node_id"))) {
      appendEpanetJsError(
          result, QStringLiteral("missing-endpoint-column"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js table '%1' is missing start_node_id or end_node_id.")
              .arg(name),
          name);
      continue;
    }
    for (const EpanetJsRow& row : table->rows) {
      const std::optional<qint64> rowId =
          EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("id")));
      // A row whose own id is unreadable still has its endpoints checked; the question mark takes
      // the id's place in the message.
      const QString rowText = rowId ? QString::number(*rowId) : QStringLiteral("?");
      for (const QString& column : {QStringLiteral("start_node_id"), QStringLiteral("end_node_id")}) {
        const std::optional<qint64> node = EpanetJsConversionCommon::integerValue(row.value(column));
        if (!node) {
          appendEpanetJsError(
              result, QStringLiteral("invalid-node-reference"),
              QStringLiteral("epanet-js %1 id %2 has a non-integer %3.").arg(name, rowText, column), name,
              rowId);
          continue;
        }
        // Exactly one table is the good case. None means the node does not exist, and several mean
        // that the link cannot tell which node it joins.
        const QStringList tables = result.idMap.nodeTablesForId(*node);
        if (tables.isEmpty()) {
          appendEpanetJsError(
              result, QStringLiteral("missing-node-reference"),
              QCoreApplication::translate("EpanetJsImport",
                                          "epanet-js %1 id %2 references missing node id %3 through %4.")
                  .arg(name, rowText, QString::number(*node), column),
              name, rowId);
        } else if (tables.size() > 1) {
          appendEpanetJsError(
              result, QStringLiteral("ambiguous-node-reference"),
              QCoreApplication::translate("EpanetJsImport",
                                          "epanet-js node id %1 occurs in multiple node tables: %2.")
                  .arg(QString::number(*node), tables.join(QStringLiteral(", "))),
              name, rowId);
        }
      }
    }
  }
}

// True lets the import go on, possibly with a warning; false always comes with an error. Absent
// and empty metadata are both read as WGS84.
bool EpanetJsValidation::validateProjectCoordinateStorage(const QJsonObject& projectSettings,
                                                          EpanetJsProjectConversionResult& result) {
  const QJsonValue projection = projectSettings.value(QStringLiteral("projection"));
  QString type;
  QString id;
  if (projection.isUndefined() || projection.isNull()) {
    appendEpanetJsWarning(result, QStringLiteral("missing-project-projection"),
                          QCoreApplication::translate(
                              "EpanetJsImport",
                              "The epanet-js project has no projection metadata; VELTO assumes its stored "
                              "coordinates are WGS84 longitude/latitude for compatibility with older "
                              "save files."),
                          QString());
    return true;
  }
  if (projection.isObject()) {
    const QJsonObject object = projection.toObject();
    if (object.isEmpty()) {
      appendEpanetJsWarning(result, QStringLiteral("empty-project-projection"),
                            QCoreApplication::translate(
                                "EpanetJsImport",
                                "The epanet-js project has empty projection metadata; VELTO assumes its "
                                "stored coordinates are WGS84 longitude/latitude."),
                            QString());
      return true;
    }
    // A member that is absent or not a string reads as empty text, which the grid test below does
    // not match.
    type = object.value(QStringLiteral("type")).toString();
    id = object.value(QStringLiteral("id")).toString();
  } else if (projection.isString()) {
    // A bare string is treated like the id member of the object form.
    id = projection.toString();
  } else {
    appendEpanetJsError(
        result, QStringLiteral("invalid-project-projection"),
        QCoreApplication::translate(
            "EpanetJsImport", "The epanet-js project projection metadata has an unsupported data type."),
        QString());
    return false;
  }
  // Either member is enough to refuse the project. Other projection names pass without comment, as
  // this check only singles out coordinates that have no place on the globe.
  if (localGridProjectionToken(type) || localGridProjectionToken(id)) {
    appendEpanetJsError(result, QStringLiteral("unsupported-local-grid-projection"),
                        QCoreApplication::translate(
                            "EpanetJsImport",
                            "The epanet-js project uses a non-georeferenced X-Y grid. VELTO does not yet "
                            "import local-grid .ejsdb geometry because mapping those coordinates into "
                            "WGS84 would require inventing a geographic location."),
                        QString());
    return false;
  }
  return true;
}

}  // namespace velto::epanet_js
