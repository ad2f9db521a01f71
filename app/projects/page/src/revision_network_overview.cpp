/*
 * Shows a revision's network at a glance: branch and state, a status text, six entity counts with
 * a total, and buttons to open, import, export and delete. The constructor hides parts of the base
 * inspector and adds its own rows to the same layout. Status texts are kept as untranslated
 * messages with arguments and pass through render whenever they are shown, so a language change
 * can repeat them in the new language. Counts enter through showCounts and are wiped by
 * clearCounts, while totalCount remembers whether a total is known.
 */
#include "velto/app/projects/revision_network_overview.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>
#include <climits>
#include <cmath>

namespace velto::app {

namespace {

// The position ties the lists together: showCounts reads key i into value label i, and
// countCaptions supplies caption i. Index 3, for example, reads "tanks" and is captioned Tanks. A
// new key needs a caption at the same position.
constexpr std::array<const char*, 6> kNetworkCountKeys = {"junctions", "pipes", "reservoirs",
                                                          "tanks",     "pumps", "valves"};
const QString kNoCount = QStringLiteral("\u2014");
// The status line's height: the longest of its messages (a refusal naming sizes and limits) at the
// dock's usual width.
constexpr int kStatusLines = 4;

QLabel* networkOverviewLabel(QWidget* parent, const char* objectName) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(objectName));
  return label;
}

// A whole number that fits an int, else 0: counts from a reply are never trusted.
int wholeCount(const QJsonValue& value) {
  // A missing key gives an undefined value, which is no double and so counts as 0, as does a
  // number sent as a string.
  if (!value.isDouble())
    return 0;
  const double number = value.toDouble();
  // The range is checked before the cast because converting an out-of-range double to int is
  // undefined behaviour. 12.0 gives 12, while 12.5 and 3000000000 give 0.
  if (!std::isfinite(number) || std::trunc(number) != number || number < INT_MIN || number > INT_MAX)
    return 0;
  return static_cast<int>(number);
}

}  // namespace

RevisionNetworkOverview::RevisionNetworkOverview(QWidget* parent)
    : ProjectsInspectorOverview(QStringLiteral("Network"), parent) {
  setObjectName(QStringLiteral("projectsRevisionNetworkOverview"));
  formHost->hide();
  metadataLabel->hide();
  previewNote->hide();
  removeTrailingStretch();
  QVBoxLayout* outer = outerLayout();
  branchLabel = networkOverviewLabel(this, "projectsNetworkOverviewBranch");
  branchLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  stateLabel = networkOverviewLabel(this, "projectsNetworkOverviewState");
  // Inserted at 0 and 1 so that branch and state stand above the rows already in the base class's
  // layout.
  outer->insertWidget(0, branchLabel);
  outer->insertWidget(1, stateLabel);
  titleLabel = new QLabel(this);
  QFont bold = titleLabel->font();
  bold.setWeight(QFont::Bold);
  titleLabel->setFont(bold);
  outer->addWidget(titleLabel);
  // The status line's texts come and go and run from one line to several: it has a height of its
  // own (scrolling what does not fit), so that the commands below never move under the pointer.
  auto* statusArea = new QScrollArea(this);
  statusArea->setObjectName(QStringLiteral("projectsNetworkOverviewStatusArea"));
  statusArea->setFrameShape(QFrame::NoFrame);
  statusArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The label takes the viewport's width, so its text wraps instead of running off the side, where
  // no scroll bar would appear.
  statusArea->setWidgetResizable(true);
  statusArea->viewport()->setAutoFillBackground(false);
  summaryStatusLabel = networkOverviewLabel(statusArea, "projectsNetworkOverviewSummaryStatus");
  summaryStatusLabel->setTextFormat(Qt::PlainText);
  summaryStatusLabel->setWordWrap(true);
  summaryStatusLabel->setMinimumWidth(0);
  summaryStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  summaryStatusLabel->setAutoFillBackground(false);
  statusArea->setWidget(summaryStatusLabel);
  statusArea->setFixedHeight(kStatusLines * summaryStatusLabel->fontMetrics().lineSpacing());
  outer->addWidget(statusArea);
  auto* grid = new QWidget(this);
  auto* gridLayout = new QGridLayout(grid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setHorizontalSpacing(8);
  gridLayout->setVerticalSpacing(8);
  for (int i = 0; i < int(kNetworkCountKeys.size()); ++i) {
    auto* cell = new QVBoxLayout;
    cell->setContentsMargins(2, 2, 2, 2);
    auto* caption = new QLabel(grid);
    auto* value = new QLabel(kNoCount, grid);
    value->setObjectName(QStringLiteral("projectsNetworkCount%1").arg(i));
    value->setFont(bold);
    cell->addWidget(caption);
    cell->addWidget(value);
    // Two cells to a row: i = 3 lands in row 1, column 1.
    gridLayout->addLayout(cell, i / 2, i % 2);
    countCaptionLabels.append(caption);
    countValues.append(value);
  }
  outer->addWidget(grid);
  otherCountsLabel = networkOverviewLabel(this, "projectsNetworkOverviewOtherCounts");
  otherCountsLabel->setWordWrap(true);
  // Empty until the counts are known, and a line high all the same.
  otherCountsLabel->setMinimumHeight(otherCountsLabel->fontMetrics().lineSpacing());
  outer->addWidget(otherCountsLabel);
  openButton = new QPushButton(this);
  openButton->setObjectName(QStringLiteral("projectsNetworkOverviewOpen"));
  outer->addWidget(openButton);
  auto* transfers = new QHBoxLayout;
  importButton = new QPushButton(this);
  importButton->setObjectName(QStringLiteral("projectsNetworkOverviewImport"));
  exportButton = new QPushButton(this);
  exportButton->setObjectName(QStringLiteral("projectsNetworkOverviewExport"));
  transfers->addWidget(importButton);
  transfers->addWidget(exportButton);
  outer->addLayout(transfers);
  deleteButton = new QPushButton(this);
  deleteButton->setObjectName(QStringLiteral("projectsRevisionOverviewDelete"));
  deleteButton->setText(QCoreApplication::translate("ProjectsWidget", "Delete revision and later history…"));
  outer->addWidget(deleteButton);
  outer->addStretch(1);
  // QT_TRANSLATE_NOOP only marks the text for translation; the English source is what is stored,
  // and render looks it up each time.
  status = {QStringLiteral(QT_TRANSLATE_NOOP("ProjectsWidget", "Checking network…")), {}};
  refreshLanguage();
}

QStringList RevisionNetworkOverview::countCaptions() {
  return {QCoreApplication::translate("ProjectsWidget", "Junctions"),
          QCoreApplication::translate("ProjectsWidget", "Pipes"),
          QCoreApplication::translate("ProjectsWidget", "Reservoirs"),
          QCoreApplication::translate("ProjectsWidget", "Tanks"),
          QCoreApplication::translate("ProjectsWidget", "Pumps"),
          QCoreApplication::translate("ProjectsWidget", "Valves")};
}

QString RevisionNetworkOverview::render(const Message& message) {
  if (message.text.isNull())
    return QString();
  // The byte array has to outlive the translate call, which reads through its raw pointer.
  const QByteArray source = message.text.toUtf8();
  const QString text = QCoreApplication::translate("ProjectsWidget", source.constData());
  // Both arguments go into one arg call, so a placeholder inside the first is left alone. With "%1
  // of %2" and the arguments "50%2" and "9" the result is "50%2 of 9"; two chained calls would
  // give "509 of 9".
  if (message.arguments.size() == 2)
    return text.arg(message.arguments[0], message.arguments[1]);
  if (message.arguments.size() == 1)
    return text.arg(message.arguments[0]);
  return text;
}

void RevisionNetworkOverview::showCounts(const QJsonObject& counts, int total) {
  const QLocale locale;
  // The constructor appends one value label per entry of kNetworkCountKeys, which keeps this index
  // within the array.
  for (int i = 0; i < countValues.size(); ++i)
    countValues[i]->setText(locale.toString(wholeCount(counts.value(QLatin1String(kNetworkCountKeys[i])))));
  totalCount = total;
  if (total >= 0)
    showTotal();
}

void RevisionNetworkOverview::clearCounts() {
  for (QLabel* value : countValues)
    value->setText(kNoCount);
  // -1 stands for no known total. 0 is a real total and is shown, which is why the checks
  // elsewhere are for >= 0.
  totalCount = -1;
  otherCountsLabel->clear();
}

// A new status drops the old detail, so a detail has to be set after the status it belongs to.
void RevisionNetworkOverview::setStatus(const Message& message) {
  status = message;
  detail = {};
  refreshStatus();
}

void RevisionNetworkOverview::refreshStatus() {
  // Nothing is put between the two parts, so a detail must bring its own separator; an unset one
  // renders as empty text.
  summaryStatusLabel->setText(render(status) + render(detail));
}

void RevisionNetworkOverview::showTotal() {
  otherCountsLabel->setText(QCoreApplication::translate("ProjectsWidget", "Total hydraulic entities: %1")
                                .arg(QLocale().toString(totalCount)));
}

void RevisionNetworkOverview::refreshLanguage() {
  titleLabel->setText(QCoreApplication::translate("ProjectsWidget", "Hydraulic network"));
  const QStringList captions = countCaptions();
  for (int i = 0; i < countCaptionLabels.size(); ++i)
    countCaptionLabels[i]->setText(captions.value(i));
  openButton->setText(QCoreApplication::translate("ProjectsWidget", "Open network"));
  importButton->setText(QCoreApplication::translate("ProjectsWidget", "Import network…"));
  exportButton->setText(QCoreApplication::translate("ProjectsWidget", "Export network…"));
  refreshStatus();
  if (totalCount >= 0)
    showTotal();
}

void RevisionNetworkOverview::changeEvent(QEvent* event) {
  ProjectsInspectorOverview::changeEvent(event);
  if (event->type() == QEvent::LanguageChange)
    refreshLanguage();
}

}  // namespace velto::app
