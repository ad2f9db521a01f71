/*
 * Builds and drives the panel for one demand point: its description, tags and comment, its
 * attachment to a pipe or junction, and its optional water meter. The constructor creates the
 * groups first, then subscribes to model changes and fills the widgets, since the refreshes write
 * to widgets the groups create. A user edit goes to the hydraulic data under the point's UUID, and
 * the change signal for that UUID rereads the record into the widgets. The helpers at the top
 * translate between stored values and editors, such as a missing date or a tag list, and write an
 * editor with its signals blocked, so a value coming back from the model is not stored again.
 */
#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_details_demand_point.h>
#include <velto/app/widgets/entity_details_text.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velto::app {

namespace {

using model::HydraulicDemandPoint;
using model::HydraulicDemandPointAttachmentType;
using model::HydraulicDemandPointPipeAllocationMode;

// The meter's date editors stand for "no date" at their minimum.
const QDate kUnsetDate(100, 1, 1);
// Shown wherever a label has no value: no attachment target, no pipe position or no meter.
const QString kEmDash = QStringLiteral("\u2014");

// An entity without an ID still needs something to tell it apart, so its UUID is shown without
// braces. An ID of "P12" is shown as it is.
QString idOrUuid(const QString& id, const QUuid& uuid) {
  return id.isEmpty() ? uuid.toString(QUuid::WithoutBraces) : id;
}

// Ids are data, never markup.
QLabel* valueLabel(QWidget* parent) {
  auto* label = new QLabel(kEmDash, parent);
  label->setTextFormat(Qt::PlainText);
  // Lets the user select and copy a UUID or ID from a label that cannot be edited.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QLabel* caption(const char* source, QWidget* parent) {
  return velto::app::LiveUiText::caption<QLabel>(source, parent);
}

// For rows whose editor is several lines high: the caption lines up with the editor's first line
// instead of its middle.
QLabel* topCaption(const char* source, QWidget* parent) {
  QLabel* label = caption(source, parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// The callback keeps the bare `source` pointer, so the text must outlive the binding; the callers
// pass string literals. It is looked up in the "LiveUiText" context, so a new literal has to be
// marked under that same context to be translated.
void bindPlaceholder(QLineEdit* edit, const char* source) {
  velto::app::LiveUiText::bind(
      edit, [edit, source] { edit->setPlaceholderText(QCoreApplication::translate("LiveUiText", source)); });
}

// A separate overload because QLineEdit and QPlainTextEdit share no base class that has a
// placeholder text.
void bindPlaceholder(QPlainTextEdit* edit, const char* source) {
  velto::app::LiveUiText::bind(
      edit, [edit, source] { edit->setPlaceholderText(QCoreApplication::translate("LiveUiText", source)); });
}

void bindToolTip(QWidget* widget, const char* source) {
  velto::app::LiveUiText::bind(
      widget, [widget, source] { widget->setToolTip(QCoreApplication::translate("LiveUiText", source)); });
}

const char* const kTagsToolTip =
    QT_TRANSLATE_NOOP("LiveUiText", "Comma-separated tags. Empty entries and duplicates are ignored.");

QPlainTextEdit* noteEdit(QWidget* parent, int maximumHeight) {
  auto* edit = new QPlainTextEdit(parent);
  // Caps the height so that a long note scrolls inside its editor instead of stretching the group.
  edit->setMaximumHeight(maximumHeight);
  return edit;
}

QDateEdit* meterDateEdit(QWidget* parent) {
  auto* edit = new QDateEdit(parent);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  // The minimum is lowered before the date is set: QDateEdit clamps a date to its range, which by
  // default starts in 1752. The special value text appears only while the date equals the minimum,
  // so this minimum and the "no date" value must stay the same.
  edit->setMinimumDate(kUnsetDate);
  // A new QDateEdit starts at a real date, the first day of 2000, which would otherwise read as a
  // stored one.
  edit->setDate(kUnsetDate);
  velto::app::LiveUiText::bind(edit, [edit] {
    edit->setSpecialValueText(QCoreApplication::translate("EntityInspectorPresentation", "[Not set]"));
  });
  return edit;
}

// The reverse of showDate: the editor's minimum becomes an empty optional, any other date is
// returned as it is.
std::optional<QDate> meterDate(const QDateEdit* edit) {
  return edit->date() == kUnsetDate ? std::nullopt : std::optional(edit->date());
}

// Each editor is written only when it shows something else, so a refresh after a keystroke
// leaves the cursor where it is.
void showText(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) {
    const QSignalBlocker blocker(edit);
    edit->setText(text);
  }
}

void showText(QPlainTextEdit* edit, const QString& text) {
  if (edit->toPlainText() != text) {
    // setPlainText emits textChanged, which the note editors are connected to; unblocked, a
    // refresh would send the text back to the model as a new edit. The comparison above also
    // matters because setPlainText resets the cursor and the undo history.
    const QSignalBlocker blocker(edit);
    edit->setPlainText(text);
  }
}

void showDate(QDateEdit* edit, const std::optional<QDate>& date) {
  // An absent date is shown as the editor's minimum, which displays as the "[Not set]" text.
  const QDate shown = date ? *date : kUnsetDate;
  if (edit->date() != shown) {
    const QSignalBlocker blocker(edit);
    edit->setDate(shown);
  }
}

}  // namespace

// Splits at commas and keeps the tags in the order they first appear. For example, "a, b,, a ,A"
// gives a, b and A: the empty piece and the second a are dropped, while A stays because case
// counts. Text without any tag gives an empty list.
QStringList parseTagText(const QString& text) {
  QStringList tags;
  for (const QString& part : text.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
    const QString tag = part.trimmed();
    // Pieces are compared after trimming, so " a" and "a " count as the same tag, and a piece of
    // spaces only counts as empty.
    if (!tag.isEmpty() && !tags.contains(tag, Qt::CaseSensitive)) {
      tags << tag;
    }
  }
  return tags;
}

EntityInspectorDemandPoint::EntityInspectorDemandPoint(HydraulicData* data, const QUuid& uuid,
                                                       QWidget* parent)
    : EntityInspectorWidget(data, parent), demandPointUuid(uuid) {
  addGroupOverviewImage(QStringLiteral(":/icon/demand_point.png"));
  addGroupGeneral(QString());
  addGroupPosition();
  bindDemandPoint(demandPointUuid, QString::fromLatin1(QT_TRANSLATE_NOOP("LiveUiText", "Demand Point")));
  addGroupDetails();
  addGroupAttachment();
  addGroupDemands(false);
  addGroupMeter();
  addGroupGraphs();
  addGroupHistory();
  addStretches();
  if (data) {
    // The signal reports changes of any demand point, so others are filtered out by UUID. This is
    // also how the panel's own accepted edits reach its labels and visibility.
    connect(data, &HydraulicData::signalDemandPointChanged, this, [this](const QUuid& changed) {
      if (changed == demandPointUuid) {
        refreshAll();
      }
    });
    // A load replaces the records without naming this point, so the panel rereads its own whatever
    // was loaded.
    connect(data, &HydraulicData::signalNetworkLoaded, this, &EntityInspectorDemandPoint::refreshAll);
  }
  // Has to come after the groups are added: refreshDetails and refreshAttachment use their widgets
  // without checking that they exist.
  refreshAll();
}

EntityInspectorDemandPoint::~EntityInspectorDemandPoint() = default;

std::optional<HydraulicDemandPoint> EntityInspectorDemandPoint::currentDemandPoint() const {
  // Without data or with a null UUID there is no record, and the refreshes and updateMeter then
  // return without touching anything. A result is a fresh read, so callers should not hold it
  // across an edit.
  if (!hydraulicData() || demandPointUuid.isNull()) {
    return std::nullopt;
  }
  return hydraulicData()->demandPoint(demandPointUuid);
}

// Covers only the groups built in this class. Each part reads the record for itself and does
// nothing when the point no longer exists, so the last shown values stay.
void EntityInspectorDemandPoint::refreshAll() {
  refreshDetails();
  refreshAttachment();
  refreshMeter();
}

// Parses what the field holds now, which can differ from the stored tags until editing finishes.
QStringList EntityInspectorDemandPoint::editedTags() const {
  return parseTagText(tagsEdit->text());
}

QStringList EntityInspectorDemandPoint::editedMeterTags() const {
  return parseTagText(meterTagsEdit->text());
}

void EntityInspectorDemandPoint::addGroupDetails() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Details"));
  box->setObjectName(QStringLiteral("entityInspectorDemandPointDetailsGroup"));
  auto* grid = new QGridLayout(box);
  grid->setColumnStretch(1, 1);
  descriptionEdit = noteEdit(box, 90);
  descriptionEdit->setObjectName(QStringLiteral("entityInspectorDemandPointDescription"));
  bindPlaceholder(descriptionEdit, QT_TRANSLATE_NOOP("LiveUiText", "Describe this demand point..."));
  tagsEdit = new QLineEdit(box);
  tagsEdit->setObjectName(QStringLiteral("entityInspectorDemandPointTags"));
  bindPlaceholder(tagsEdit, QT_TRANSLATE_NOOP("LiveUiText", "household, school, irrigation"));
  bindToolTip(tagsEdit, kTagsToolTip);
  commentEdit = noteEdit(box, 90);
  commentEdit->setObjectName(QStringLiteral("entityInspectorDemandPointComment"));
  bindPlaceholder(commentEdit, QT_TRANSLATE_NOOP("LiveUiText", "Free-form modelling or operational note..."));
  grid->addWidget(topCaption(QT_TRANSLATE_NOOP("LiveUiText", "Description"), box), 0, 0);
  grid->addWidget(descriptionEdit, 0, 1);
  grid->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Tags"), box), 1, 0);
  grid->addWidget(tagsEdit, 1, 1);
  grid->addWidget(topCaption(QT_TRANSLATE_NOOP("LiveUiText", "Comment"), box), 2, 0);
  grid->addWidget(commentEdit, 2, 1);
  // Stored on each text change. When the stored text comes back through refreshDetails it equals
  // the editor's text, so showText leaves the editor and its cursor alone.
  connect(descriptionEdit, &QPlainTextEdit::textChanged, this, [this] {
    editField(demandPointUuid, hydraulic_fields::demandPointDescription, descriptionEdit->toPlainText());
  });
  // Tags wait for the end of editing because the stored list comes back reformatted. If each
  // keystroke were stored, typing "a,b" would return as "a, b" and the rewritten field would move
  // the cursor while the user types.
  connect(tagsEdit, &QLineEdit::editingFinished, this,
          [this] { editField(demandPointUuid, hydraulic_fields::demandPointTags, editedTags()); });
  connect(commentEdit, &QPlainTextEdit::textChanged, this, [this] {
    editField(demandPointUuid, hydraulic_fields::demandPointComment, commentEdit->toPlainText());
  });
  layoutConfiguration()->addWidget(box);
}

void EntityInspectorDemandPoint::refreshDetails() {
  const auto point = currentDemandPoint();
  if (!point) {
    return;
  }
  showText(descriptionEdit, point->metadata.description);
  showText(commentEdit, point->metadata.comment);
  // The separator matches parseTagText, which splits at the comma and trims the space, so text
  // shown here parses back to the same list.
  showText(tagsEdit, point->metadata.tags.join(QStringLiteral(", ")));
}

void EntityInspectorDemandPoint::addGroupAttachment() {
  GroupBoxCollapsible* box =
      EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Network Attachment"));
  box->setObjectName(QStringLiteral("entityInspectorDemandPointAttachmentGroup"));
  auto* grid = new QGridLayout(box);
  grid->setColumnStretch(1, 1);
  attachmentTypeLabel = valueLabel(box);
  attachmentTypeLabel->setObjectName(QStringLiteral("entityInspectorDemandPointAttachmentType"));
  attachmentTargetLabel = valueLabel(box);
  attachmentTargetLabel->setObjectName(QStringLiteral("entityInspectorDemandPointAttachmentTarget"));
  pipePositionLabel = valueLabel(box);
  pipePositionLabel->setObjectName(QStringLiteral("entityInspectorDemandPointPipePosition"));
  // The line break tag makes the label render as rich text over two lines, which keeps the caption
  // column narrow.
  allocationModeCaptionLabel = caption(QT_TRANSLATE_NOOP("LiveUiText", "Demand<br>Allocation"), box);
  allocationModeCombo = new QComboBox(box);
  allocationModeCombo->setObjectName(QStringLiteral("entityInspectorDemandPointAllocationMode"));
  // The numbers are the choices' data. The handler below casts them to the allocation mode and
  // refreshAttachment looks up the stored mode by its number, so they must stay equal to the
  // enum's values.
  EntityInspectorText::addChoice(allocationModeCombo,
                                 QT_TRANSLATE_NOOP("LiveUiText", "Split by pipe position"), 0);
  EntityInspectorText::addChoice(allocationModeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Assigned junction"),
                                 1);
  bindToolTip(
      allocationModeCombo,
      QT_TRANSLATE_NOOP("LiveUiText",
                        "'Split by pipe position' mode distributes demand between both pipe endpoint "
                        "junctions according to the demand-point position. <br>'Assigned junction' mode "
                        "keeps the visual pipe attachment but applies all demand to one selected "
                        "endpoint junction."));
  assignedJunctionCaptionLabel = caption(QT_TRANSLATE_NOOP("LiveUiText", "Assigned<br>Junction"), box);
  assignedJunctionCombo = new QComboBox(box);
  assignedJunctionCombo->setObjectName(QStringLiteral("entityInspectorDemandPointAssignedJunction"));
  bindToolTip(
      assignedJunctionCombo,
      QT_TRANSLATE_NOOP("LiveUiText",
                        "The pipe endpoint junction that receives 100% of this demand point's demand."));
  attachButton = velto::app::LiveUiText::caption<QPushButton>(
      QT_TRANSLATE_NOOP("LiveUiText", "Attach / Reattach on Map"), box);
  attachButton->setObjectName(QStringLiteral("entityInspectorDemandPointAttach"));
  findAttachmentButton = velto::app::LiveUiText::caption<QPushButton>(
      QT_TRANSLATE_NOOP("LiveUiText", "Find Attachment on Map"), box);
  findAttachmentButton->setObjectName(QStringLiteral("entityInspectorDemandPointFindAttachment"));
  detachButton = velto::app::LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Detach"), box);
  detachButton->setObjectName(QStringLiteral("entityInspectorDemandPointDetach"));
  grid->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Type"), box), 0, 0);
  grid->addWidget(attachmentTypeLabel, 0, 1);
  grid->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Target"), box), 1, 0);
  grid->addWidget(attachmentTargetLabel, 1, 1);
  grid->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Pipe Position"), box), 2, 0);
  grid->addWidget(pipePositionLabel, 2, 1);
  grid->addWidget(allocationModeCaptionLabel, 3, 0);
  grid->addWidget(allocationModeCombo, 3, 1);
  grid->addWidget(assignedJunctionCaptionLabel, 4, 0);
  grid->addWidget(assignedJunctionCombo, 4, 1);
  grid->addWidget(attachButton, 5, 0, 1, 2);
  grid->addWidget(findAttachmentButton, 6, 0, 1, 2);
  grid->addWidget(detachButton, 7, 0, 1, 2);

  // Connected only after the choices are in place, so filling the combo does not store a mode.
  connect(allocationModeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    // A combo reports index -1 when it has no selection; there is no mode to store then.
    if (index < 0) {
      return;
    }
    const auto mode = HydraulicDemandPointPipeAllocationMode(allocationModeCombo->itemData(index).toInt());
    if (!hydraulicData()->setDemandPointPipeAllocationMode(demandPointUuid, mode)) {
      // A refused change leaves the model as it was, so the combo, which already shows the new
      // choice, is set back to the stored mode.
      refreshAttachment();
    }
  });
  connect(assignedJunctionCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) {
      return;
    }
    const QUuid junction = assignedJunctionCombo->itemData(index).toUuid();
    // An item without a valid junction UUID is ignored. A refusal by the model restores the stored
    // junction in the combo.
    if (!junction.isNull() &&
        !hydraulicData()->setDemandPointPipeAssignedJunction(demandPointUuid, junction)) {
      refreshAttachment();
    }
  });
  connect(attachButton, &QPushButton::clicked, this,
          [this] { hydraulicData()->requestDemandPointAttachmentSelection(demandPointUuid); });
  connect(findAttachmentButton, &QPushButton::clicked, this, [this] {
    // The record is read at the click, so the request goes to the current target. An unattached
    // point matches neither branch and nothing is located.
    const auto point = currentDemandPoint();
    if (!point) {
      return;
    }
    if (point->attachment.type == HydraulicDemandPointAttachmentType::Pipe) {
      hydraulicData()->requestEntityLocate(InfrastructureEntity::Pipe, point->attachment.pipe_uuid);
    } else if (point->attachment.type == HydraulicDemandPointAttachmentType::Junction) {
      hydraulicData()->requestEntityLocate(InfrastructureEntity::Junction, point->attachment.junction_uuid);
    }
  });
  connect(detachButton, &QPushButton::clicked, this,
          [this] { hydraulicData()->clearDemandPointAttachment(demandPointUuid); });
  layoutConfiguration()->addWidget(box);
}

// Rebuilds the whole group from the stored attachment. The texts start as those of an unattached
// point and the pipe and junction branches overwrite what applies; visibility and enabling are set
// once at the end for all three cases.
void EntityInspectorDemandPoint::refreshAttachment() {
  const auto point = currentDemandPoint();
  if (!point) {
    return;
  }
  const model::HydraulicDemandPointAttachment& attachment = point->attachment;
  QString type = QStringLiteral("Unattached");
  QString target = kEmDash;
  QString position = kEmDash;
  // Both combos stay blocked until the function returns. Adding the first item to an empty combo
  // selects it, so without the block merely listing the junctions would store the first one as the
  // assigned junction.
  const QSignalBlocker modeBlocker(allocationModeCombo);
  const QSignalBlocker junctionBlocker(assignedJunctionCombo);
  // The choices belong to one pipe, so they are dropped even when the point is now attached to a
  // junction or to nothing.
  assignedJunctionCombo->clear();
  const bool pipe = attachment.type == HydraulicDemandPointAttachmentType::Pipe;
  const bool junction = attachment.type == HydraulicDemandPointAttachmentType::Junction;
  bool assigned = false;
  if (pipe) {
    type = QStringLiteral("Pipe");
    // The pipe may not be found. The target then shows the attachment's UUID, and no junctions are
    // offered because the pipe's ends are unknown.
    const auto record = hydraulicData()->pipe(attachment.pipe_uuid);
    target = record ? idOrUuid(record->id, attachment.pipe_uuid)
                    : attachment.pipe_uuid.toString(QUuid::WithoutBraces);
    // The position is a fraction of the pipe's length scaled to percent: 0.25 is shown as "25.00
    // %".
    position = QStringLiteral("%1 %").arg(100.0 * attachment.pipe_position, 0, 'f', 2);
    const int mode = allocationModeCombo->findData(int(attachment.pipe_allocation_mode));
    // A stored mode that is not among the choices leaves the combo's selection as it was.
    if (mode >= 0) {
      allocationModeCombo->setCurrentIndex(mode);
    }
    assigned = attachment.pipe_allocation_mode == HydraulicDemandPointPipeAllocationMode::AssignedJunction;
    if (record) {
      // Only an end that is found as a junction is offered; an end of another kind, such as a
      // tank, yields no record here and is skipped.
      const auto offer = [this](const QUuid& node) {
        if (const auto end = hydraulicData()->junction(node)) {
          assignedJunctionCombo->addItem(idOrUuid(end->id, end->uuid), end->uuid);
        }
      };
      offer(record->node_uuid_from);
      // A pipe that starts and ends at the same node would otherwise list that junction twice.
      if (record->node_uuid_to != record->node_uuid_from) {
        offer(record->node_uuid_to);
      }
    }
    // Selects the stored junction, overriding the automatic selection of the first item. If it is
    // null or not an end of this pipe, findData returns -1 and the combo shows no selection rather
    // than a junction that is not stored.
    assignedJunctionCombo->setCurrentIndex(
        assignedJunctionCombo->findData(attachment.pipe_assigned_junction_uuid));
  } else if (junction) {
    type = QStringLiteral("Junction");
    const auto record = hydraulicData()->junction(attachment.junction_uuid);
    target = record ? idOrUuid(record->id, attachment.junction_uuid)
                    : attachment.junction_uuid.toString(QUuid::WithoutBraces);
  }
  attachmentTypeLabel->setText(type);
  attachmentTargetLabel->setText(target);
  pipePositionLabel->setText(position);
  allocationModeCaptionLabel->setVisible(pipe);
  allocationModeCombo->setVisible(pipe);
  // The assigned junction has a meaning only in that mode; when demand is split by position the
  // row is hidden, though its list has been filled.
  assignedJunctionCaptionLabel->setVisible(pipe && assigned);
  assignedJunctionCombo->setVisible(pipe && assigned);
  // With no choices, because the pipe is missing or neither end is a junction, the combo stays
  // visible but disabled.
  assignedJunctionCombo->setEnabled(pipe && assigned && assignedJunctionCombo->count() > 0);
  findAttachmentButton->setEnabled(pipe || junction);
  detachButton->setEnabled(pipe || junction);
}

// The water meter, edited as a whole value: each field change writes a copy of the stored meter.

void EntityInspectorDemandPoint::addGroupMeter() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Water Meter"));
  box->setObjectName(QStringLiteral("entityInspectorDemandPointMeterGroup"));
  auto* grid = new QGridLayout(box);
  grid->setColumnStretch(1, 1);
  meterUuidLabel = valueLabel(box);
  meterUuidLabel->setObjectName(QStringLiteral("entityInspectorMeterUuid"));
  meterUuidLabel->setWordWrap(true);
  addMeterButton =
      velto::app::LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Add Water Meter"), box);
  addMeterButton->setObjectName(QStringLiteral("entityInspectorMeterAdd"));
  removeMeterButton = velto::app::LiveUiText::caption<QPushButton>(
      QT_TRANSLATE_NOOP("LiveUiText", "Remove Water Meter"), box);
  removeMeterButton->setObjectName(QStringLiteral("entityInspectorMeterRemove"));
  // All meter editors sit in this one child widget, so refreshMeter can show or hide them with a
  // single call.
  meterDetailsWidget = new QWidget(box);
  meterDetailsWidget->setObjectName(QStringLiteral("entityInspectorMeterDetails"));
  grid->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Meter UUID"), box), 0, 0);
  grid->addWidget(meterUuidLabel, 0, 1);
  grid->addWidget(addMeterButton, 1, 0, 1, 2);
  grid->addWidget(removeMeterButton, 2, 0, 1, 2);
  grid->addWidget(meterDetailsWidget, 3, 0, 1, 2);

  QWidget* details = meterDetailsWidget;
  auto* inner = new QGridLayout(details);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setColumnStretch(1, 1);
  const auto lineEdit = [details](const char* name) {
    auto* edit = new QLineEdit(details);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
  };
  meterIdEdit = lineEdit("entityInspectorMeterId");
  meterEnabledCheckBox =
      velto::app::LiveUiText::caption<QCheckBox>(QT_TRANSLATE_NOOP("LiveUiText", "Enabled"), details);
  meterEnabledCheckBox->setObjectName(QStringLiteral("entityInspectorMeterEnabled"));
  meterModelRoleCombo = new QComboBox(details);
  meterModelRoleCombo->setObjectName(QStringLiteral("entityInspectorMeterModelRole"));
  EntityInspectorText::addModelRoleChoices(meterModelRoleCombo);
  meterDateAddedEdit = meterDateEdit(details);
  meterDateAddedEdit->setObjectName(QStringLiteral("entityInspectorMeterDateAdded"));
  meterDateInstalledEdit = meterDateEdit(details);
  meterDateInstalledEdit->setObjectName(QStringLiteral("entityInspectorMeterDateInstalled"));
  meterManufacturerEdit = lineEdit("entityInspectorMeterManufacturer");
  meterModelEdit = lineEdit("entityInspectorMeterModel");
  meterSerialNumberEdit = lineEdit("entityInspectorMeterSerialNumber");
  meterDescriptionEdit = noteEdit(details, 80);
  meterDescriptionEdit->setObjectName(QStringLiteral("entityInspectorMeterDescription"));
  meterTagsEdit = lineEdit("entityInspectorMeterTags");
  bindPlaceholder(meterTagsEdit, QT_TRANSLATE_NOOP("LiveUiText", "billing, smart-meter, lorawan"));
  bindToolTip(meterTagsEdit, kTagsToolTip);
  meterCommentEdit = noteEdit(details, 80);
  meterCommentEdit->setObjectName(QStringLiteral("entityInspectorMeterComment"));
  inner->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "ID"), details), 0, 0);
  inner->addWidget(meterIdEdit, 0, 1);
  inner->addWidget(meterEnabledCheckBox, 1, 0, 1, 2);
  inner->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Model Role"), details), 2, 0);
  inner->addWidget(meterModelRoleCombo, 2, 1);
  inner->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Date Added"), details), 3, 0);
  inner->addWidget(meterDateAddedEdit, 3, 1);
  inner->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Installation Date"), details), 4, 0);
  inner->addWidget(meterDateInstalledEdit, 4, 1);
  inner->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Manufacturer"), details), 5, 0);
  inner->addWidget(meterManufacturerEdit, 5, 1);
  inner->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Model"), details), 6, 0);
  inner->addWidget(meterModelEdit, 6, 1);
  inner->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Serial Number"), details), 7, 0);
  inner->addWidget(meterSerialNumberEdit, 7, 1);
  inner->addWidget(topCaption(QT_TRANSLATE_NOOP("LiveUiText", "Description"), details), 8, 0);
  inner->addWidget(meterDescriptionEdit, 8, 1);
  inner->addWidget(caption(QT_TRANSLATE_NOOP("LiveUiText", "Tags"), details), 9, 0);
  inner->addWidget(meterTagsEdit, 9, 1);
  inner->addWidget(topCaption(QT_TRANSLATE_NOOP("LiveUiText", "Comment"), details), 10, 0);
  inner->addWidget(meterCommentEdit, 10, 1);

  // The buttons only change the model; the editors appear or disappear when the change signal
  // leads to refreshMeter. The editor connections below are made after the roles are filled and
  // the dates set to their minimum; made earlier, that setup would run the handlers and could
  // overwrite the stored meter's role and dates.
  connect(addMeterButton, &QPushButton::clicked, this,
          [this] { hydraulicData()->addDemandPointMeter(demandPointUuid); });
  connect(removeMeterButton, &QPushButton::clicked, this,
          [this] { hydraulicData()->removeDemandPointMeter(demandPointUuid); });
  // Connects a line edit to one text field of the meter, given as a pointer to member. It uses
  // textEdited, which fires for typing but not for setText, so a refresh cannot trigger it.
  const auto onText = [this](QLineEdit* edit, QString model::WaterMeter::*field) {
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
      // Capturing by reference is enough here and in the handlers below because updateMeter calls
      // the change before it returns and does not keep it.
      updateMeter([&](model::WaterMeter& meter) { meter.*field = text; });
    });
  };
  onText(meterIdEdit, &model::WaterMeter::id);
  onText(meterManufacturerEdit, &model::WaterMeter::manufacturer);
  onText(meterModelEdit, &model::WaterMeter::model);
  onText(meterSerialNumberEdit, &model::WaterMeter::serial_number);
  // toggled also fires when code sets the check box, which is why refreshMeter blocks its signals.
  connect(meterEnabledCheckBox, &QCheckBox::toggled, this,
          [this](bool on) { updateMeter([on](model::WaterMeter& meter) { meter.metadata.enabled = on; }); });
  connect(meterModelRoleCombo, &QComboBox::currentIndexChanged, this, [this] {
    const auto role = model::EntityModelRole(meterModelRoleCombo->currentData().toInt());
    updateMeter([role](model::WaterMeter& meter) { meter.metadata.model_role = role; });
  });
  connect(meterDateAddedEdit, &QDateEdit::dateChanged, this, [this] {
    // The editor's minimum becomes an empty optional, so going back to "[Not set]" clears the
    // stored date.
    const auto date = meterDate(meterDateAddedEdit);
    updateMeter([&date](model::WaterMeter& meter) { meter.metadata.date_added = date; });
  });
  connect(meterDateInstalledEdit, &QDateEdit::dateChanged, this, [this] {
    const auto date = meterDate(meterDateInstalledEdit);
    updateMeter([&date](model::WaterMeter& meter) { meter.metadata.date_installed = date; });
  });
  connect(meterDescriptionEdit, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = meterDescriptionEdit->toPlainText();
    updateMeter([&text](model::WaterMeter& meter) { meter.metadata.description = text; });
  });
  connect(meterCommentEdit, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = meterCommentEdit->toPlainText();
    updateMeter([&text](model::WaterMeter& meter) { meter.metadata.comment = text; });
  });
  // As with the point's own tags, stored when editing ends so that the reformatted list does not
  // disturb typing.
  connect(meterTagsEdit, &QLineEdit::editingFinished, this, [this] {
    const QStringList tags = editedMeterTags();
    updateMeter([&tags](model::WaterMeter& meter) { meter.metadata.tags = tags; });
  });
  layoutSimMeas()->addWidget(box);
}

// Adds a fixed text only; there is nothing here for a refresh to update.
void EntityInspectorDemandPoint::addGroupGraphs() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Graphs"));
  auto* grid = new QGridLayout(box);
  QLabel* note = caption(
      QT_TRANSLATE_NOOP("LiveUiText", "Water-meter observations and demand time series will be shown here."),
      box);
  note->setWordWrap(true);
  grid->addWidget(note, 0, 0);
  layoutSimMeas()->addWidget(box);
}

// Applies one change to a copy of the stored meter and writes the whole meter back. Starting from
// the stored value keeps the UUID and the fields the change does not touch. For example, typing a
// manufacturer leaves the serial number as stored. Without a point or a meter it does nothing, so
// an edit never creates a meter.
void EntityInspectorDemandPoint::updateMeter(const std::function<void(model::WaterMeter&)>& change) {
  const auto point = currentDemandPoint();
  if (!point || !point->meter) {
    return;
  }
  model::WaterMeter copy = *point->meter;
  change(copy);
  hydraulicData()->setDemandPointMeter(demandPointUuid, copy);
}

// Switches the group between its two states, an Add button alone or the Remove button with the
// editors, and in the second fills the editors from the stored meter.
void EntityInspectorDemandPoint::refreshMeter() {
  const auto point = currentDemandPoint();
  if (!meterDetailsWidget || !point) {
    return;
  }
  const bool present = point->meter.has_value();
  meterDetailsWidget->setVisible(present);
  removeMeterButton->setVisible(present);
  addMeterButton->setVisible(!present);
  // The hidden editors keep their last contents; once a meter exists again, the lines below
  // rewrite those that differ from it.
  if (!present) {
    meterUuidLabel->setText(kEmDash);
    return;
  }
  const model::WaterMeter& meter = *point->meter;
  meterUuidLabel->setText(meter.uuid.toString(QUuid::WithoutBraces));
  showText(meterIdEdit, meter.id);
  if (meterEnabledCheckBox->isChecked() != meter.metadata.enabled) {
    const QSignalBlocker blocker(meterEnabledCheckBox);
    meterEnabledCheckBox->setChecked(meter.metadata.enabled);
  }
  const int role = meterModelRoleCombo->findData(int(meter.metadata.model_role));
  // A role missing from the choices leaves the selection alone. Signals are blocked because the
  // combo's handler would write the role straight back to the meter.
  if (role >= 0 && role != meterModelRoleCombo->currentIndex()) {
    const QSignalBlocker blocker(meterModelRoleCombo);
    meterModelRoleCombo->setCurrentIndex(role);
  }
  showDate(meterDateAddedEdit, meter.metadata.date_added);
  showDate(meterDateInstalledEdit, meter.metadata.date_installed);
  showText(meterManufacturerEdit, meter.manufacturer);
  showText(meterModelEdit, meter.model);
  showText(meterSerialNumberEdit, meter.serial_number);
  showText(meterDescriptionEdit, meter.metadata.description);
  showText(meterCommentEdit, meter.metadata.comment);
  showText(meterTagsEdit, meter.metadata.tags.join(QStringLiteral(", ")));
}

}  // namespace velto::app
