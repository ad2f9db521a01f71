/*
 * Rewrites sections of an EPANET input text so that they carry the values held in the network
 * model. Each rewrite takes the whole text, splits it into lines, changes the rows it is concerned
 * with and returns the joined text, so the passes can be chained. They share no state, and most
 * return the text unchanged when their section header is absent; the map layout pass instead
 * removes and writes its sections itself. Two passes edit [REPORT]: the friction pass replaces
 * every F-FACTOR row, so it has to run after the preserved directives are merged if its result is
 * to stand.
 */
#include "epanet_inp_text_rewrites.h"

#include "checked_list_detach.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace velto::simulation {

using namespace velto::model;

namespace {

// Any line whose first visible character is an opening bracket ends the section before it.
bool isHeader(const QString& line) {
  return line.trimmed().startsWith(QLatin1Char('['));
}

// Returns the index of the first line that consists of just this header, whatever its case and
// outer spaces, or -1 if there is none.
qsizetype findHeader(const QStringList& lines, const char* name) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return -1;
}

// One past the last line of the section whose header is at `header`.
qsizetype sectionEnd(const QStringList& lines, qsizetype header) {
  qsizetype i = header + 1;
  while (i < lines.size() && !isHeader(lines[i])) {
    ++i;
  }
  return i;
}

QString number(double value, int digits) {
  return QString::number(value, 'g', digits);
}

// Model text on one line: line breaks become spaces (and, inside quotes, double quotes become
// single ones). Each change is reported once per text.
QString oneLine(const QString& text, bool quoted, const QString& what, QStringList* warnings) {
  // Besides CR and LF this covers the Unicode next line, line separator and paragraph separator.
  // Each character is replaced on its own, so a CR LF pair becomes two spaces.
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{0085}\\x{2028}\\x{2029}]"));
  QString safe = text;
  safe.replace(breaks, QStringLiteral(" "));
  if (quoted) {
    safe.replace(QLatin1Char('"'), QLatin1Char('\''));
  }
  // The warning list may be null, in which case the text is still changed but nothing is reported.
  if (safe != text && warnings != nullptr) {
    warnings->append(
        QStringLiteral("%1 \"%2\" was written on one line%3")
            .arg(what, safe,
                 quoted ? QStringLiteral(", with its double quotes as single quotes") : QString()));
  }
  return safe;
}

QStringList collapsedParts(const QString& line) {
  return line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

// Two directives with the same key count as the same setting, and mergePreservedReportDirectives()
// lets one replace the other. Case and spacing are ignored and a value after a qualifier is left
// out: "pressure  precision 3" gives "PRESSURE PRECISION". A blank line gives an empty key.
QString reportCommandKey(const QString& line) {
  const QStringList parts = collapsedParts(line);
  if (parts.isEmpty()) {
    return QString();
  }
  const QString first = parts[0].toUpper();
  if (parts.size() == 1) {
    return first;
  }
  const QString second = parts[1].toUpper();
  static const QSet<QString> qualifiers = {QStringLiteral("YES"), QStringLiteral("NO"),
                                           QStringLiteral("PRECISION"), QStringLiteral("BELOW"),
                                           QStringLiteral("ABOVE")};
  if (qualifiers.contains(second)) {
    return first + QLatin1Char(' ') + second;
  }
  // The file name is not part of the key, so a new FILE directive replaces one that names another
  // file.
  if (first == QLatin1String("FILE")) {
    return first;
  }
  // For other directives the arguments count too, so "NODES N1" and "NODES N2" have different keys
  // and both rows stay.
  return line.simplified().toUpper();
}

// Turns a clock time at the end of a FILLTIME or DRAINTIME rule line into decimal hours: "2:30"
// becomes "2.5". Lines outside [RULES], and values that don't parse as two or three numbers, stay
// as they are.
QString normalizeSavedRuleFillDrainTimes(QString text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  bool inRules = false;
  for (QString& line : lines) {
    if (isHeader(line)) {
      inRules = line.trimmed().compare(QLatin1String("[RULES]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    // The keyword has to stand between spaces, so a longer word that merely contains it doesn't
    // match.
    if (!inRules || (!line.contains(QLatin1String(" FILLTIME "), Qt::CaseInsensitive) &&
                     !line.contains(QLatin1String(" DRAINTIME "), Qt::CaseInsensitive))) {
      continue;
    }
    // Finds the last word by scanning back from the end rather than by splitting the line, so that
    // the remaining text, trailing white space included, is kept exactly.
    qsizetype end = line.size();
    while (end > 0 && line[end - 1].isSpace()) {
      --end;
    }
    qsizetype start = end;
    while (start > 0 && !line[start - 1].isSpace()) {
      --start;
    }
    const QString token = line.mid(start, end - start);
    // Without a colon the value isn't a clock time and needs no change.
    if (token.isEmpty() || !token.contains(QLatin1Char(':'))) {
      continue;
    }
    const QStringList parts = token.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) {
      continue;
    }
    double values[3] = {0.0, 0.0, 0.0};
    bool ok = true;
    // Stops at the first part that fails, so that a later valid part can't set ok back to true.
    for (qsizetype i = 0; i < parts.size() && ok; ++i) {
      values[i] = QLocale::c().toDouble(parts[i], &ok);
    }
    if (!ok) {
      continue;
    }
    // Seconds stay 0 when there are just two parts.
    const double hours = values[0] + values[1] / 60.0 + values[2] / 3600.0;
    line.replace(start, end - start, number(hours, 17));
  }
  return lines.join(QLatin1Char('\n'));
}

// Finds a pattern id the network doesn't use yet: the base name if it is free, otherwise the base
// with _1, _2 and so on. It returns the name alone and adds no pattern. The same network gives the
// same name on each call, so separate callers agree on it.
QString constantDemandPatternId(const NetworkHydraulic& network) {
  QSet<QString> taken;
  for (const auto& pattern : network.patterns_time) {
    taken.insert(pattern.id);
  }
  const QString base = QStringLiteral("__VELTO_CONSTANT");
  QString candidate = base;
  for (int counter = 1; taken.contains(candidate); ++counter) {
    candidate = QStringLiteral("%1_%2").arg(base).arg(counter);
  }
  return candidate;
}

// Rebuilds the [DEMANDS] rows from the model, one per demand of each junction, so that base
// demand, pattern and category match it.
QString preserveDemandCategories(QString text, const NetworkHydraulic& network, QStringList* warnings) {
  QStringList lines = text.split(QLatin1Char('\n'));
  const qsizetype header = findHeader(lines, "[DEMANDS]");
  if (header < 0) {
    return text;
  }
  // Removes the old rows and keeps the header, so the index in header stays valid for the inserts
  // at the end.
  lines.erase(lines.begin() + header + 1, lines.begin() + sectionEnd(lines, header));
  QHash<QUuid, QString> patternIds;
  for (const auto& pattern : network.patterns_time) {
    patternIds.insert(pattern.uuid, pattern.id);
  }
  bool constantDemand = false;
  for (const auto& junction : network.nodes_junctions) {
    for (const auto& demand : junction.demands) {
      constantDemand = constantDemand || demand.pattern_mode == HydraulicTimePatternMode::Constant;
    }
  }
  // An empty pattern column means the default pattern. A constant demand thus needs a pattern name
  // of its own once a default exists; with no default, the empty column already means constant.
  const QString constantId = !network.options_hydraulic.default_demand_pattern_uuid.isNull() && constantDemand
                                 ? constantDemandPatternId(network)
                                 : QString();
  QStringList body = checkedListOf({QStringLiteral(";;Junction\tDemand\tPattern\tCategory")});
  for (const auto& junction : network.nodes_junctions) {
    for (const auto& demand : junction.demands) {
      // A demand that follows the default pattern leaves the column empty, as the file it came
      // from did; the reader gives it the default pattern again.
      const bool timed = demand.pattern_mode == HydraulicTimePatternMode::TimePattern;
      // A constant demand gets the name worked out above, a demand on the default pattern an empty
      // column, and others the id of their pattern. A UUID that is not in the map also gives an
      // empty column.
      const QString pattern = !timed ? constantId
                              : demand.pattern_uuid == network.options_hydraulic.default_demand_pattern_uuid
                                  ? QString()
                                  : patternIds.value(demand.pattern_uuid);
      // Every digit of the base demand, so that the file reads back as the same number.
      QString row =
          QStringLiteral(" %1\t%2\t%3")
              .arg(junction.id,
                   QString::number(demand.base_demand_m3_per_h, 'g', QLocale::FloatingPointShortest),
                   pattern);
      // The category follows a semicolon and runs to the end of the row, so a line break in it
      // would start a new row. That is why it goes through oneLine().
      if (!demand.category_name.isEmpty()) {
        row += QStringLiteral("\t;%1").arg(
            oneLine(demand.category_name, false,
                    QStringLiteral("The demand category name of junction %1").arg(junction.id), warnings));
      }
      body.append(row);
    }
  }
  // A blank line keeps the section apart from the next header.
  body.append(QString());
  for (qsizetype i = 0; i < body.size(); ++i) {
    lines.insert(header + 1 + i, body[i]);
  }
  return lines.join(QLatin1Char('\n'));
}

// Puts the preserved directives into [REPORT], each one replacing the rows with the same key. When
// two directives share a key, the later one removes the earlier.
QString mergePreservedReportDirectives(QString text, const QStringList& directives, QStringList* warnings) {
  if (directives.isEmpty()) {
    return text;
  }
  QStringList lines = text.split(QLatin1Char('\n'));
  const qsizetype header = findHeader(lines, "[REPORT]");
  if (header < 0) {
    return text;
  }
  for (const QString& preserved : directives) {
    const QString directive =
        oneLine(preserved, false, QStringLiteral("The report directive"), warnings).simplified();
    // Skipping empty directives also protects blank rows, since an empty key would match and
    // remove them.
    if (directive.isEmpty()) {
      continue;
    }
    const QString key = reportCommandKey(directive);
    qsizetype end = sectionEnd(lines, header);
    // Runs backwards so that a removal doesn't shift the rows still to be checked. The end index
    // shrinks with each removal and so keeps pointing at the insert position.
    for (qsizetype i = end - 1; i > header; --i) {
      if (reportCommandKey(lines[i].trimmed()) == key) {
        lines.removeAt(i);
        --end;
      }
    }
    // Goes behind the other rows of the section, so a reader that applies directives in order
    // takes this one last.
    lines.insert(end, QLatin1Char(' ') + directive);
  }
  return lines.join(QLatin1Char('\n'));
}

// Works out the final friction factor settings from the model field and the backend commands, then
// writes them as the section's only F-FACTOR rows. With the field off, a command "F-FACTOR
// PRECISION 4" gives the rows "F-FACTOR YES" and "F-FACTOR PRECISION 4", plus any limits the field
// holds.
QString preserveFrictionReportField(QString text, const HydraulicSimulationReportOptions& reportOptions) {
  // A copy, so the commands change what is written but not the model.
  HydraulicSimulationReportFieldFrictionFactor field = reportOptions.fields_link.friction;
  // Commands are applied in list order over the model's values, so the last one for a setting
  // wins.
  for (const QString& directive : reportOptions.backend_commands) {
    const QStringList parts = collapsedParts(directive);
    if (parts.isEmpty() || parts[0].compare(QLatin1String("F-FACTOR"), Qt::CaseInsensitive) != 0) {
      continue;
    }
    const QString second = parts.size() > 1 ? parts[1].toUpper() : QString();
    if (second.isEmpty() || second == QLatin1String("YES")) {
      field.enabled = true;
    } else if (second == QLatin1String("NO")) {
      field.enabled = false;
    } else if (parts.size() >= 3) {
      bool ok = false;
      const double value = QLocale::c().toDouble(parts[2], &ok);
      if (!ok) {
        continue;
      }
      if (second == QLatin1String("PRECISION")) {
        // Rounds to the nearest whole number, halves away from zero, so 2.5 gives 3. The range
        // check comes before the cast, and NaN fails both comparisons, so neither it nor a number
        // too large changes the precision.
        const double r = std::round(value);
        if (r >= -2147483648.0 && r <= 2147483647.0) {
          field.precision = static_cast<qint32>(r);
          field.enabled = true;
        }
      } else if (second == QLatin1String("BELOW")) {
        field.below_friction_factor = value;
      } else if (second == QLatin1String("ABOVE")) {
        field.above_friction_factor = value;
      }
    }
  }
  QStringList written =
      checkedListOf({field.enabled ? QStringLiteral("F-FACTOR YES") : QStringLiteral("F-FACTOR NO")});
  // A field that is off gets the NO row alone; its precision and limits are not written.
  if (field.enabled) {
    if (field.precision) {
      written.append(QStringLiteral("F-FACTOR PRECISION %1").arg(*field.precision));
    }
    if (field.below_friction_factor) {
      written.append(QStringLiteral("F-FACTOR BELOW %1").arg(number(*field.below_friction_factor, 17)));
    }
    if (field.above_friction_factor) {
      written.append(QStringLiteral("F-FACTOR ABOVE %1").arg(number(*field.above_friction_factor, 17)));
    }
  }
  QStringList lines = text.split(QLatin1Char('\n'));
  const qsizetype header = findHeader(lines, "[REPORT]");
  if (header < 0) {
    return text;
  }
  qsizetype end = sectionEnd(lines, header);
  // Every existing F-FACTOR row goes, including ones merged from the preserved directives, whose
  // content has already been taken into account above.
  for (qsizetype i = end - 1; i > header; --i) {
    const QStringList parts = collapsedParts(lines[i]);
    if (!parts.isEmpty() && parts[0].compare(QLatin1String("F-FACTOR"), Qt::CaseInsensitive) == 0) {
      lines.removeAt(i);
      --end;
    }
  }
  // Advancing end with each insert keeps the rows in the order they were built, with YES or NO
  // first.
  for (const QString& line : written) {
    lines.insert(end++, QLatin1Char(' ') + line);
  }
  return lines.join(QLatin1Char('\n'));
}

// Writes the on or off action of each simple control as OPEN or CLOSED. The n-th data row is taken
// to belong to the n-th control of the model, so both must be in the same order.
QString preserveControlActions(QString text, const NetworkHydraulic& network) {
  QStringList lines = text.split(QLatin1Char('\n'));
  const qsizetype header = findHeader(lines, "[CONTROLS]");
  if (header < 0) {
    return text;
  }
  QList<qsizetype> rows;
  const qsizetype end = sectionEnd(lines, header);
  for (qsizetype i = header + 1; i < end; ++i) {
    // Cuts off the comment, so that blank and comment-only rows don't count and can't upset the
    // pairing.
    const QString data = lines[i].section(QLatin1Char(';'), 0, 0).trimmed();
    if (!data.isEmpty()) {
      rows.append(i);
    }
  }
  // With different counts the pairing by position can't hold, so the text is returned as it came.
  if (rows.size() != network.controls_simple.size()) {
    return text;
  }
  for (qsizetype k = 0; k < rows.size(); ++k) {
    const HydraulicControlActionType action = network.controls_simple[k].action;
    // A speed is a number, so its row already has the right form.
    if (action == HydraulicControlActionType::SetSpeed) {
      continue;
    }
    QStringList words = lines[rows[k]].simplified().split(QLatin1Char(' '));
    if (words.size() >= 3) {
      // The third word is the link's state or setting: for a control that turns on, "LINK P1
      // 1.0000 AT TIME 5" becomes "LINK P1 OPEN AT TIME 5". Any action other than TurnOn or
      // SetSpeed gives CLOSED.
      words[2] =
          action == HydraulicControlActionType::TurnOn ? QStringLiteral("OPEN") : QStringLiteral("CLOSED");
      lines[rows[k]] = QLatin1Char(' ') + words.join(QLatin1Char(' '));
    }
  }
  return lines.join(QLatin1Char('\n'));
}

// Rebuilds [REACTIONS] from the model with the shortest digits that read back as the same number.
// Only the rows that begin with Order are carried over from the existing text.
QString preserveReactionSections(QString text, const NetworkHydraulic& network) {
  QStringList lines = text.split(QLatin1Char('\n'));
  const qsizetype header = findHeader(lines, "[REACTIONS]");
  if (header < 0) {
    return text;
  }
  QStringList body;
  const qsizetype end = sectionEnd(lines, header);
  for (qsizetype i = header + 1; i < end; ++i) {
    if (lines[i].trimmed().startsWith(QLatin1String("Order"), Qt::CaseInsensitive)) {
      body.append(lines[i]);
    }
  }
  const auto value = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
  const WaterQualityReactionOptions& r = network.options_reaction;
  body.append(QStringLiteral(" Global Bulk\t%1").arg(value(r.global_pipe_bulk_reaction.coefficient)));
  body.append(QStringLiteral(" Global Wall\t%1").arg(value(r.global_pipe_wall_reaction.coefficient)));
  // A zero stands for no limit and needs no row; the same goes for the roughness factor below.
  if (r.limiting_concentration_mg_per_l != 0.0) {
    body.append(QStringLiteral(" Limiting Potential\t%1").arg(value(r.limiting_concentration_mg_per_l)));
  }
  if (r.roughness_reaction_factor != 0.0) {
    body.append(QStringLiteral(" Roughness Correlation\t%1").arg(value(r.roughness_reaction_factor)));
  }
  for (const HydraulicLinkPipe& pipe : network.links_pipes) {
    // Pipes without an override follow the global coefficients, so they get no row.
    if (pipe.override_bulk_reaction) {
      body.append(QStringLiteral(" Bulk\t%1\t%2").arg(pipe.id, value(pipe.bulk_reaction.coefficient)));
    }
    if (pipe.override_wall_reaction) {
      body.append(QStringLiteral(" Wall\t%1\t%2").arg(pipe.id, value(pipe.wall_reaction.coefficient)));
    }
  }
  for (const HydraulicNodeTank& tank : network.nodes_tanks) {
    // A tank without a row takes the global bulk coefficient on reading. One whose value differs
    // therefore needs a row even without the override flag: with a global value of -0.5, a tank at
    // -0.3 is written.
    if (tank.override_bulk_reaction ||
        tank.bulk_reaction.coefficient != r.global_pipe_bulk_reaction.coefficient) {
      body.append(QStringLiteral(" Tank\t%1\t%2").arg(tank.id, value(tank.bulk_reaction.coefficient)));
    }
  }
  body.append(QString());
  // The old rows can go only now, because the Order rows were copied from them above.
  lines.erase(lines.begin() + header + 1, lines.begin() + end);
  for (qsizetype i = 0; i < body.size(); ++i) {
    lines.insert(header + 1 + i, body[i]);
  }
  return lines.join(QLatin1Char('\n'));
}

// Drops every [LABELS] and [BACKDROP] section from the text and writes new ones from the model, so
// it works whether or not the text had them.
QString preserveMapLayoutSections(QString text, const NetworkHydraulic& network, QStringList* warnings) {
  const QStringList source = text.split(QLatin1Char('\n'));
  QStringList lines;
  bool skipping = false;
  for (const QString& line : source) {
    if (isHeader(line)) {
      const QString name = line.trimmed();
      // Set anew at each header, so skipping lasts until the next section that isn't one of these
      // two.
      skipping = name.compare(QLatin1String("[LABELS]"), Qt::CaseInsensitive) == 0 ||
                 name.compare(QLatin1String("[BACKDROP]"), Qt::CaseInsensitive) == 0;
    }
    if (!skipping) {
      lines.append(line);
    }
  }
  QHash<QUuid, QString> nodeIds;
  for (const auto& n : network.nodes_junctions) {
    nodeIds.insert(n.uuid, n.id);
  }
  for (const auto& n : network.nodes_reservoirs) {
    nodeIds.insert(n.uuid, n.id);
  }
  for (const auto& n : network.nodes_tanks) {
    nodeIds.insert(n.uuid, n.id);
  }
  QStringList added;
  // Without labels no [LABELS] section is written, whereas [BACKDROP] is written in either case.
  if (!network.map_labels.isEmpty()) {
    added.append(QStringLiteral("[LABELS]"));
    for (const HydraulicMapLabel& label : network.map_labels) {
      // The text stands between double quotes in the row, so a double quote inside it would end it
      // early; oneLine() turns those into single quotes.
      const QString labelText =
          oneLine(label.text, true, QStringLiteral("The map label %1").arg(label.id), warnings);
      QString row = QStringLiteral("%1 %2 \"%3\"")
                        .arg(number(label.coordinate_wgs84.longitude_deg, 15),
                             number(label.coordinate_wgs84.latitude_deg, 15), labelText);
      // An anchor whose UUID matches no node is left out, and the label keeps just its
      // coordinates.
      const QString anchor =
          label.anchor_node_uuid.isNull() ? QString() : nodeIds.value(label.anchor_node_uuid);
      if (!anchor.isEmpty()) {
        row += QLatin1Char(' ') + anchor;
      }
      added.append(row);
    }
    added.append(QString());
  }
  const HydraulicMapBackdrop& backdrop = network.map_backdrop;
  added.append(QStringLiteral("[BACKDROP]"));
  // A disabled backdrop is reduced to its UNITS row, with no dimensions, file or offset.
  if (backdrop.enabled) {
    added.append(QStringLiteral("DIMENSIONS %1 %2 %3 %4")
                     .arg(number(backdrop.lower_left_wgs84.longitude_deg, 15),
                          number(backdrop.lower_left_wgs84.latitude_deg, 15),
                          number(backdrop.upper_right_wgs84.longitude_deg, 15),
                          number(backdrop.upper_right_wgs84.latitude_deg, 15)));
  }
  added.append(QStringLiteral("UNITS DEGREES"));
  if (backdrop.enabled) {
    added.append(QStringLiteral("FILE %1").arg(
        oneLine(backdrop.file, false, QStringLiteral("The backdrop file name"), warnings)));
    added.append(
        QStringLiteral("OFFSET %1 %2")
            .arg(number(backdrop.offset_longitude_deg, 15), number(backdrop.offset_latitude_deg, 15)));
  }
  added.append(QString());
  // EPANET stops reading at [END], so the new sections must go before it. Without such a line they
  // go at the end of the text.
  qsizetype at = lines.size();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].trimmed().compare(QLatin1String("[END]"), Qt::CaseInsensitive) == 0) {
      at = i;
      break;
    }
  }
  for (qsizetype i = 0; i < added.size(); ++i) {
    lines.insert(at + i, added[i]);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace velto::simulation
