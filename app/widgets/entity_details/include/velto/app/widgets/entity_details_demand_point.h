#pragma once

#include <velto/app/widgets/entity_details_widget.h>

#include <QStringList>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velto::app {

// Comma-separated tags as a list: entries trimmed, empty ones and case-sensitive repeats dropped,
// the first occurrence keeping its place.
QStringList parseTagText(const QString& text);

// The inspector of a customer demand point: its details, what it is attached to (a junction or a
// position along a pipe, with how a pipe attachment allocates its demand), its demands, and the
// water meter it may carry, which is edited as a whole value, one field per edit.
class EntityInspectorDemandPoint : public EntityInspectorWidget {
  Q_OBJECT

public:
  EntityInspectorDemandPoint(HydraulicData* data, const QUuid& demandPointUuid, QWidget* parent);
  ~EntityInspectorDemandPoint() override;

  void refreshDetails();
  void refreshAttachment();
  void refreshMeter();
  void updateMeter(const std::function<void(model::WaterMeter&)>& change);
  QStringList editedTags() const;
  QStringList editedMeterTags() const;

private:
  void addGroupDetails();
  void addGroupAttachment();
  void addGroupMeter();
  void addGroupGraphs();
  void refreshAll();
  std::optional<model::HydraulicDemandPoint> currentDemandPoint() const;

  QUuid demandPointUuid;
  QPlainTextEdit* descriptionEdit = nullptr;
  QPlainTextEdit* commentEdit = nullptr;
  QLineEdit* tagsEdit = nullptr;
  QLabel* attachmentTypeLabel = nullptr;
  QLabel* attachmentTargetLabel = nullptr;
  QLabel* pipePositionLabel = nullptr;
  QLabel* allocationModeCaptionLabel = nullptr;
  QComboBox* allocationModeCombo = nullptr;
  QLabel* assignedJunctionCaptionLabel = nullptr;
  QComboBox* assignedJunctionCombo = nullptr;
  QPushButton* attachButton = nullptr;
  QPushButton* findAttachmentButton = nullptr;
  QPushButton* detachButton = nullptr;
  QLabel* meterUuidLabel = nullptr;
  QPushButton* addMeterButton = nullptr;
  QPushButton* removeMeterButton = nullptr;
  QWidget* meterDetailsWidget = nullptr;
  QLineEdit* meterIdEdit = nullptr;
  QCheckBox* meterEnabledCheckBox = nullptr;
  QComboBox* meterModelRoleCombo = nullptr;
  QDateEdit* meterDateAddedEdit = nullptr;
  QDateEdit* meterDateInstalledEdit = nullptr;
  QLineEdit* meterManufacturerEdit = nullptr;
  QLineEdit* meterModelEdit = nullptr;
  QLineEdit* meterSerialNumberEdit = nullptr;
  QPlainTextEdit* meterDescriptionEdit = nullptr;
  QLineEdit* meterTagsEdit = nullptr;
  QPlainTextEdit* meterCommentEdit = nullptr;
};

}  // namespace velto::app
