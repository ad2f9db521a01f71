/*
 * Shows the diagnostics of the model's latest simulation result as a status line, a coloured list
 * and an HTML details pane. refresh rebuilds all three from the result timeline: at construction,
 * whenever the model reports a changed timeline and on a language change. List items carry only
 * the index of their diagnostic, so the handlers look it up again in the current timeline and
 * check the range. Moving through the list shows details, while a click also selects the entity in
 * HydraulicData.
 */
#include <velto/app/simulation_diagnostics_widget.h>

#include <velto/app/hydraulic_data.h>
#include <velto/app/simulation_stop_text.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMetaEnum>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace velto::app {

using namespace velto::app;

using velto::simulation::HydraulicSimulationDiagnostic;
using velto::simulation::HydraulicSimulationDiagnosticSeverity;
using Severity = HydraulicSimulationDiagnosticSeverity;
using EngineEntity = velto::simulation::HydraulicSimulationStatusEnums::EntityType;

namespace {

// Grey for edited entities takes the place of the severity colour; see itemColour. Green is used
// only for the entry of a run without issues.
const QColor kEditedColour(128, 128, 128);
const QColor kWarningColour(190, 110, 0);
const QColor kErrorColour(210, 0, 0);
const QColor kSuccessColour(60, 150, 90);

QString severityText(HydraulicSimulationDiagnosticSeverity severity) {
  switch (severity) {
    case Severity::Info:
      return SimulationDiagnosticsWidget::tr("Info");
    case Severity::Warning:
      return SimulationDiagnosticsWidget::tr("Warning");
    case Severity::Error:
      return SimulationDiagnosticsWidget::tr("Error");
    case Severity::Fatal:
      return SimulationDiagnosticsWidget::tr("Fatal");
  }
  return SimulationDiagnosticsWidget::tr("Unknown");
}

// The key of `value` in the named enum of the status enums (untranslated); "None" without one.
QString enumText(const char* enumName, int value) {
  const QMetaObject& meta = velto::simulation::HydraulicSimulationStatusEnums::staticMetaObject;
  const int index = meta.indexOfEnumerator(enumName);
  if (index < 0) {
    return QStringLiteral("None");
  }
  // valueToKey returns null for a number that no enumerator has, so an unexpected value reads as
  // None instead of building a string from null.
  const char* key = meta.enumerator(index).valueToKey(value);
  return key != nullptr ? QString::fromLatin1(key) : QStringLiteral("None");
}

// Draws a filled dot on a transparent 10 by 10 pixmap, the size the list is set to show icons in.
QIcon severityIndicatorIcon(const QColor& colour) {
  QPixmap pixmap(10, 10);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(0, 0, 10, 10));
  // Painting has to end before the pixmap is copied into the icon.
  painter.end();
  return QIcon(pixmap);
}

// Maps the engine's entity type and UUID to the kind the model selects by; a diagnostic with a
// null UUID names no entity and gives None.
InfrastructureEntity diagnosticInfrastructureEntity(const HydraulicSimulationDiagnostic& diagnostic,
                                                    const HydraulicData& data) {
  const QUuid& uuid = diagnostic.entity_uuid;
  if (uuid.isNull()) {
    return InfrastructureEntity::None;
  }
  return data.engineEntityKind(diagnostic.entity_type, uuid);
}

// Edited comes before severity: even a fatal diagnostic turns grey once its entity has changed.
// Info gives no colour, so its item keeps the default text colour and gets no icon.
std::optional<QColor> itemColour(const HydraulicSimulationDiagnostic& diagnostic, bool edited) {
  if (edited) {
    return kEditedColour;
  }
  switch (diagnostic.severity) {
    case Severity::Warning:
      return kWarningColour;
    case Severity::Error:
    case Severity::Fatal:
      return kErrorColour;
    default:
      return std::nullopt;
  }
}

bool isError(const HydraulicSimulationDiagnostic& diagnostic) {
  return diagnostic.severity == Severity::Error || diagnostic.severity == Severity::Fatal;
}

}  // namespace

SimulationDiagnosticsWidget::SimulationDiagnosticsWidget(HydraulicData* data, QWidget* parent)
    : QWidget(parent), hydraulicData(data) {
  setMinimumSize(620, 460);

  validityLabel = new QLabel(this);
  validityLabel->setObjectName(QStringLiteral("simulationResultValidity"));
  validityLabel->setTextFormat(Qt::RichText);
  validityLabel->setWordWrap(false);
  validityLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  validityLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  // Room for the two lines the status text can have, plus 12 pixels: a line spacing of 16 gives
  // 44. It is worked out once from the font at construction.
  validityLabel->setMaximumHeight(2 * validityLabel->fontMetrics().lineSpacing() + 12);

  diagnosticsList = new QListWidget(this);
  diagnosticsList->setObjectName(QStringLiteral("simulationDiagnosticsList"));
  diagnosticsList->setSelectionMode(QAbstractItemView::SingleSelection);
  diagnosticsList->setWordWrap(true);
  diagnosticsList->setTextElideMode(Qt::ElideNone);
  // Without sideways scrolling and eliding, a long message wraps and stays readable in the narrow
  // list.
  diagnosticsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  diagnosticsList->setSpacing(3);
  diagnosticsList->setMinimumWidth(220);
  diagnosticsList->setMaximumWidth(300);
  diagnosticsList->setIconSize(QSize(10, 10));
  // Word-wrapped items of different heights: lay them out in batches while events are processed,
  // so that a run with thousands of diagnostics does not hold the GUI thread up.
  diagnosticsList->setLayoutMode(QListView::Batched);
  diagnosticsList->setBatchSize(200);
  diagnosticsList->setStyleSheet(QStringLiteral(
      "QListWidget::item { padding: 3px; border-radius: 4px; }"
      "QListWidget::item:selected { background-color: rgba(90, 140, 200, 60); border: 1px solid "
      "rgba(90, 140, 200, 150); }"
      "QListWidget::item:hover:!selected { background-color: rgba(255, 255, 255, 18); }"));

  detailsView = new QTextBrowser(this);
  detailsView->setOpenExternalLinks(false);
  detailsView->setMinimumWidth(340);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(diagnosticsList);
  splitter->addWidget(detailsView);
  splitter->setChildrenCollapsible(false);
  // The stretch factors 0 and 1 give extra width to the details; the list stays within its 220 to
  // 300 pixels.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({250, 430});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(validityLabel);
  layout->addWidget(splitter);

  connect(diagnosticsList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
    if (current == nullptr) {
      detailsView->clear();
      return;
    }
    // The entry shown for a run without issues stores no index, so its details are left as they
    // are.
    const QVariant index = current->data(Qt::UserRole);
    if (index.isValid()) {
      showDiagnosticDetails(index.toInt());
    }
  });
  // currentItemChanged also follows the keyboard; only a click reaches the model's selection.
  connect(diagnosticsList, &QListWidget::itemClicked, this,
          &SimulationDiagnosticsWidget::selectDiagnosticEntity);
  if (hydraulicData != nullptr) {
    connect(hydraulicData, &HydraulicData::signalSimulationResultTimelineChanged, this,
            [this] { refresh(); });
  }
  refresh();
}

// Rebuilds the whole view from the timeline in the model. With no model or no result, everything
// stays empty.
void SimulationDiagnosticsWidget::refresh() {
  // Read before the clear below, which resets the current row to -1.
  const int rememberedRow = diagnosticsList->currentRow();
  validityLabel->clear();
  diagnosticsList->clear();
  detailsView->clear();
  if (hydraulicData == nullptr || !hydraulicData->simulationResultTimeline()) {
    return;
  }
  const auto& timeline = *hydraulicData->simulationResultTimeline();
  int errors = 0;
  int warnings = 0;
  // Info entries count in neither total: one info, one warning and one fatal give 1 error and 1
  // warning.
  for (const auto& diagnostic : timeline.diagnostics) {
    errors += isError(diagnostic) ? 1 : 0;
    warnings += diagnostic.severity == Severity::Warning ? 1 : 0;
  }
  // Stale outranks an early stop, and that outranks the plain validity, so only one status is
  // shown.
  const bool stale = hydraulicData->simulationDiagnosticsStale();
  if (stale) {
    int edited = 0;
    // Counts diagnostics, not entities: two entries about the same edited pipe add 2.
    for (const auto& diagnostic : timeline.diagnostics) {
      edited += hydraulicData->simulationDiagnosticEntityStale(diagnostic.entity_uuid) ? 1 : 0;
    }
    validityLabel->setText(
        tr("<b>Status:</b> <span style=\"color:#808080; font-weight:600;\">OUTDATED</span> &nbsp;·&nbsp; "
           "Network edited since this simulation<br><b>Errors:</b> <span style=\"color:#d00000; "
           "font-weight:600;\">%1</span> &nbsp;·&nbsp; <b>Warnings:</b> <span style=\"color:#c77800; "
           "font-weight:600;\">%2</span> &nbsp;·&nbsp; <b>Edited diagnostics:</b> <span "
           "style=\"color:#808080; font-weight:600;\">%3</span>")
            .arg(errors)
            .arg(warnings)
            .arg(edited));
  } else if (timeline.stop) {
    // A run that stopped early is neither valid nor merely partial: it says where and why.
    validityLabel->setText(
        tr("<b>Result validity:</b> <span style=\"color:#c77800; font-weight:600;\">%1</span><br>"
           "<b>Errors:</b> <span style=\"color:#d00000; font-weight:600;\">%2</span> &nbsp;·&nbsp; "
           "<b>Warnings:</b> <span style=\"color:#c77800; font-weight:600;\">%3</span>")
            .arg(simulationStopText(*timeline.stop).toHtmlEscaped())
            .arg(errors)
            .arg(warnings));
  } else {
    // 0 is shown as valid, 1 as partial and anything else as invalid.
    const int validity = int(timeline.validity);
    // Valid hydraulics with an error elsewhere in the run (a quality analysis, the report) is a
    // run that failed in part: it is never shown as valid.
    const bool failedInPart = validity == 0 && errors > 0;
    // failedInPart is tested first because its validity is 0 too. Validity 0 with 1 error gives
    // red and the text about a partial failure; validity 0 with 3 warnings and no error stays
    // green.
    const QString colour = failedInPart    ? QStringLiteral("#d00000")
                           : validity == 0 ? QStringLiteral("#15803d")
                           : validity == 1 ? QStringLiteral("#c77800")
                                           : QStringLiteral("#d00000");
    const QString text = failedInPart    ? tr("Hydraulics valid, run failed in part")
                         : validity == 0 ? tr("Valid")
                         : validity == 1 ? tr("Partial")
                                         : tr("Invalid");
    validityLabel->setText(
        tr("<b>Result validity:</b> <span style=\"color:%1; font-weight:600;\">%2</span> &nbsp;·&nbsp; "
           "<b>Errors:</b> <span style=\"color:#d00000; font-weight:600;\">%3</span> &nbsp;·&nbsp; "
           "<b>Warnings:</b> <span style=\"color:#c77800; font-weight:600;\">%4</span>")
            .arg(colour, text)
            .arg(errors)
            .arg(warnings));
  }

  // Signals are held back while the list fills, so that no handler runs on a half-built list.
  const bool wasBlocked = diagnosticsList->blockSignals(true);
  QHash<QRgb, QIcon> icons;  // one pixmap per colour, not per item
  for (int i = 0; i < timeline.diagnostics.size(); ++i) {
    const auto& diagnostic = timeline.diagnostics.at(i);
    QString entity = enumText("EntityType", int(diagnostic.entity_type));
    if (!diagnostic.entity_id.isEmpty()) {
      entity += QLatin1Char(' ') + diagnostic.entity_id;
    }
    auto* item = new QListWidgetItem(
        QStringLiteral("%1 · %2\n%3").arg(severityText(diagnostic.severity), entity, diagnostic.message));
    // The index into timeline.diagnostics, which the details and the click handler use to find the
    // diagnostic again.
    item->setData(Qt::UserRole, i);
    const auto colour =
        itemColour(diagnostic, hydraulicData->simulationDiagnosticEntityStale(diagnostic.entity_uuid));
    if (colour) {
      item->setForeground(*colour);
      auto icon = icons.find(colour->rgb());
      if (icon == icons.end()) {
        icon = icons.insert(colour->rgb(), severityIndicatorIcon(*colour));
      }
      item->setIcon(*icon);
    }
    diagnosticsList->addItem(item);
  }
  // Must happen before setCurrentRow, since the details pane is filled by its currentItemChanged
  // signal.
  diagnosticsList->blockSignals(wasBlocked);

  if (diagnosticsList->count() > 0) {
    // Keeps the reader's row across a rebuild where it still exists: row 7 stays with 10
    // diagnostics, but becomes 0 with 3.
    const int row = rememberedRow >= 0 && rememberedRow < diagnosticsList->count() ? rememberedRow : 0;
    diagnosticsList->setCurrentRow(row);  // shows its details
  } else if (!stale && timeline.validity == velto::simulation::HydraulicSimulationResultValidity::Valid) {
    // Only for an up-to-date, valid run; a stale, partial or invalid one without diagnostics
    // leaves the list empty.
    auto* item = new QListWidgetItem(tr("No issues · Simulation completed successfully"));
    item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    item->setForeground(kSuccessColour);
    item->setIcon(severityIndicatorIcon(kSuccessColour));
    diagnosticsList->addItem(item);
    detailsView->setHtml(tr("<p style=\"color:%1; font-weight:600; font-size:14px;\">Simulation completed "
                            "successfully</p><p>No errors or warnings were reported for this run.</p>")
                             .arg(kSuccessColour.name()));
  }
}

// Renders one diagnostic as HTML. The index comes from a list item and is checked against the
// timeline of this moment, so an index out of range changes nothing.
void SimulationDiagnosticsWidget::showDiagnosticDetails(int index) {
  if (hydraulicData == nullptr || !hydraulicData->simulationResultTimeline()) {
    return;
  }
  const auto& diagnostics = hydraulicData->simulationResultTimeline()->diagnostics;
  if (index < 0 || index >= diagnostics.size()) {
    return;
  }
  const auto& d = diagnostics.at(index);
  // Ids and engine messages may contain an angle bracket or an ampersand, which the browser would
  // read as markup if they were not escaped.
  const auto esc = [](const QString& text) { return text.toHtmlEscaped(); };
  QString html;
  if (hydraulicData->simulationDiagnosticEntityStale(d.entity_uuid)) {
    html +=
        tr("<p style=\"color:#808080; font-weight:600;\">Outdated diagnostic — this entity has been edited "
           "since this simulation.</p>");
  }
  html += QStringLiteral("<h3>%1</h3>").arg(esc(d.message));
  html += QStringLiteral("<table cellspacing=\"5\">");
  html += tr("<tr><td><b>Severity</b></td><td>%1</td></tr>").arg(esc(severityText(d.severity)));
  html += tr("<tr><td><b>Stage</b></td><td>%1</td></tr>").arg(esc(enumText("Stage", int(d.stage))));
  html +=
      tr("<tr><td><b>Operation</b></td><td>%1</td></tr>").arg(esc(enumText("Operation", int(d.operation))));
  html += tr("<tr><td><b>Property</b></td><td>%1</td></tr>").arg(esc(enumText("Property", int(d.property))));
  html += tr("<tr><td><b>Object type</b></td><td>%1</td></tr>")
              .arg(esc(enumText("EntityType", int(d.entity_type))));
  html += tr("<tr><td><b>Object ID</b></td><td>%1</td></tr>").arg(esc(d.entity_id));
  html += tr("<tr><td><b>Object UUID</b></td><td>%1</td></tr>")
              .arg(esc(d.entity_uuid.toString(QUuid::WithoutBraces)));
  html += tr("<tr><td><b>Backend</b></td><td>%1</td></tr>").arg(esc(d.backend));
  html += tr("<tr><td><b>Backend operation</b></td><td>%1</td></tr>").arg(esc(d.backend_operation));
  html += tr("<tr><td><b>Backend code</b></td><td>%1</td></tr>").arg(d.backend_code);
  html += QStringLiteral("</table>");
  if (!d.backend_message.isEmpty()) {
    html += tr("<p><b>Backend message</b><br>%1</p>").arg(esc(d.backend_message));
  }
  if (!d.details.isEmpty()) {
    html += tr("<p><b>Details</b><ul>");
    for (const QString& line : d.details) {
      html += QStringLiteral("<li>%1</li>").arg(esc(line));
    }
    html += QStringLiteral("</ul></p>");
  }
  detailsView->setHtml(html);
}

// A language change needs a full rebuild, because the translated texts are baked into the label,
// the items and the HTML.
void SimulationDiagnosticsWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange || diagnosticsList == nullptr || detailsView == nullptr) {
    return;
  }
  // Both positions are read before refresh clears the two views.
  const int listScroll = diagnosticsList->verticalScrollBar()->value();
  const int detailsScroll = detailsView->verticalScrollBar()->value();
  // Lay every item out at once here, so that the remembered position exists again.
  diagnosticsList->setLayoutMode(QListView::SinglePass);
  refresh();
  // Forces the layout now, so that the scroll bar has its full range; setValue would clamp the old
  // position to a shorter one.
  diagnosticsList->doItemsLayout();
  diagnosticsList->setLayoutMode(QListView::Batched);
  diagnosticsList->verticalScrollBar()->setValue(listScroll);
  detailsView->verticalScrollBar()->setValue(detailsScroll);
}

// Selects the clicked diagnostic's entity in the model. An item without an index, a missing result
// or an index out of range leaves the selection alone.
void SimulationDiagnosticsWidget::selectDiagnosticEntity(QListWidgetItem* item) {
  const QVariant value = item != nullptr ? item->data(Qt::UserRole) : QVariant();
  if (!value.isValid() || hydraulicData == nullptr || !hydraulicData->simulationResultTimeline()) {
    return;
  }
  const int index = value.toInt();
  const auto& diagnostics = hydraulicData->simulationResultTimeline()->diagnostics;
  if (index < 0 || index >= diagnostics.size()) {
    return;
  }
  const auto& diagnostic = diagnostics.at(index);
  const InfrastructureEntity kind = diagnosticInfrastructureEntity(diagnostic, *hydraulicData);
  // An entity without a matching kind is not passed on, so the click keeps the present selection.
  if (kind != InfrastructureEntity::None && !diagnostic.entity_uuid.isNull()) {
    hydraulicData->setSelectedUuid(kind, diagnostic.entity_uuid);
  }
}

}  // namespace velto::app
