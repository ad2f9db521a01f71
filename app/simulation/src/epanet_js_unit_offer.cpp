/*
 * Builds the dialog that offers a display unit system after an EPANET-JS import. The project's
 * unit choices are first matched against the built-in profiles, and the outcome shapes the whole
 * dialog: on a match it proposes the built-in profile with an optional copy, otherwise it asks for
 * a name for a new profile. Nothing changes in the shared UnitProfileManager until OK is pressed;
 * the accept handler then selects the built-in profile or creates a new one, and a refused name
 * keeps the dialog open.
 */
#include "epanet_js_unit_offer.h"

#include <velto/epanet_js/epanet_js_unit_profile.h>
#include <velto/units/unit_profile_manager.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto::app {

namespace {

// Proposes a name that no profile in the manager has yet, so that the default text does not start
// out as a duplicate. A blank network id falls back to the generic title.
QString unitOfferProposedName(const QString& networkId) {
  const QString base =
      networkId.trimmed().isEmpty()
          ? QCoreApplication::translate("velto::app::SimulationManager", "Imported EPANET-JS units")
          : QCoreApplication::translate("velto::app::SimulationManager", "%1 (EPANET-JS units)")
                .arg(networkId);
  QStringList taken;
  for (const velto::units::UnitProfileManager::Profile& profile :
       velto::units::UnitProfileManager::instance().profiles) {
    taken << profile.name;
  }
  QString name = base;
  // With "Net1 (EPANET-JS units)" and "Net1 (EPANET-JS units) (2)" taken, the counter passes 2 and
  // stops at "Net1 (EPANET-JS units) (3)". Each suffix is added to the base, not to the previous
  // try.
  for (int counter = 2; taken.contains(name); ++counter) {
    name = base + QStringLiteral(" (%1)").arg(counter);
  }
  return name;
}

// The position of the built-in profile with this id in the manager's list, or -1.
int unitOfferBuiltinIndex(const QString& builtinId) {
  const auto& profiles = velto::units::UnitProfileManager::instance().profiles;
  for (int i = 0; i < profiles.size(); ++i) {
    // An empty id finds nothing, and a user-made profile is passed over even if its id is equal.
    if (!builtinId.isEmpty() && profiles[i].builtIn && profiles[i].id == builtinId) {
      return i;
    }
  }
  return -1;
}

// An empty result stands for no such built-in profile, which the offer reads as no match.
QString unitOfferBuiltinName(const QString& builtinId) {
  const int index = unitOfferBuiltinIndex(builtinId);
  return index < 0 ? QString() : velto::units::UnitProfileManager::instance().profiles[index].name;
}

}  // namespace

QDialog* openEpanetJsUnitSystemOffer(QWidget* parent, const QJsonObject& selections,
                                     const QStringList& unsupported, const QString& networkId) {
  const QString builtinId = velto::epanet_js::EpanetJsUnitProfile::matchingBuiltinId(selections);
  const QString builtinName = unitOfferBuiltinName(builtinId);
  // Depends on the name rather than the id, so an id that the manager does not list also leads to
  // the offer of a new profile.
  const bool match = !builtinName.isEmpty();

  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("epanetJsUnitSystemOffer"));
  dialog->setWindowTitle(QCoreApplication::translate("velto::app::SimulationManager",
                                                     "Unit system for imported EPANET-JS project"));
  dialog->setMinimumWidth(460);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(dialog);

  auto* information = new QLabel(dialog);
  information->setObjectName(QStringLiteral("epanetJsUnitOfferInformation"));
  information->setWordWrap(true);
  information->setText(
      match ? QCoreApplication::translate(
                  "velto::app::SimulationManager",
                  "The imported project's units match the built-in \"%1\" unit system. You can use it "
                  "directly; no new unit system is needed.\n\nIf you prefer your own named unit system "
                  "that you can edit later, you can create a copy instead. You can also do this at any "
                  "time in Settings → Units.")
                  .arg(builtinName)
            : QCoreApplication::translate(
                  "velto::app::SimulationManager",
                  "The imported project's units do not match any built-in VELTO unit system. You can "
                  "create a named, editable unit system using these display preferences.\n\nThis is "
                  "optional: importing the project does not depend on it. You can also set up a custom "
                  "unit system later in Settings → Units."));
  layout->addWidget(information);

  // Stays null without a match; the accept handler therefore tests match before it touches copy.
  QCheckBox* copy = nullptr;
  if (match) {
    copy = new QCheckBox(
        QCoreApplication::translate("velto::app::SimulationManager", "Create a named, editable copy instead"),
        dialog);
    copy->setObjectName(QStringLiteral("epanetJsUnitOfferCopy"));
    layout->addWidget(copy);
  }
  auto* nameLabel = new QLabel(
      QCoreApplication::translate("velto::app::SimulationManager", "New unit system name:"), dialog);
  auto* name = new QLineEdit(unitOfferProposedName(networkId), dialog);
  name->setObjectName(QStringLiteral("epanetJsUnitOfferName"));
  nameLabel->setBuddy(name);
  layout->addWidget(nameLabel);
  layout->addWidget(name);
  // On a match the name matters only for a copy, so label and field stay hidden until the box is
  // ticked.
  if (match) {
    nameLabel->setVisible(false);
    name->setVisible(false);
    QObject::connect(copy, &QCheckBox::toggled, nameLabel, &QWidget::setVisible);
    QObject::connect(copy, &QCheckBox::toggled, name, &QWidget::setVisible);
  }
  if (!unsupported.isEmpty()) {
    auto* note = new QLabel(dialog);
    note->setObjectName(QStringLiteral("epanetJsUnitOfferUnsupported"));
    note->setWordWrap(true);
    note->setText(QCoreApplication::translate(
                      "velto::app::SimulationManager",
                      "Some source unit choices are not available as VELTO display settings: %1\nA "
                      "custom unit system cannot reproduce those particular choices. This does not "
                      "affect the imported network values.")
                      .arg(unsupported.join(QStringLiteral(", "))));
    layout->addWidget(note);
  }
  auto* use = new QCheckBox(
      match ? QCoreApplication::translate("velto::app::SimulationManager", "Use \"%1\" after import")
                  .arg(builtinName)
            : QCoreApplication::translate("velto::app::SimulationManager",
                                          "Use the new unit system after import"),
      dialog);
  use->setObjectName(QStringLiteral("epanetJsUnitOfferUse"));
  use->setChecked(true);
  layout->addWidget(use);
  // The check box names what OK would activate: the built-in profile, or the new one once a copy
  // is asked for.
  if (match) {
    QObject::connect(copy, &QCheckBox::toggled, use, [use, builtinName](bool checked) {
      use->setText(checked ? QObject::tr("Use the new unit system after import")
                           : QObject::tr("Use \"%1\" after import").arg(builtinName));
    });
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(
      buttons, &QDialogButtonBox::accepted, dialog, [dialog, name, copy, use, builtinId, match, selections] {
        velto::units::UnitProfileManager& manager = velto::units::UnitProfileManager::instance();
        // Using the built-in profile creates nothing; with the use box cleared as well, OK just
        // closes the dialog.
        if (match && !copy->isChecked()) {
          if (use->isChecked()) {
            // The index is looked up again at this point, since the dialog does not block and the
            // profile list may have changed since it opened.
            manager.select(unitOfferBuiltinIndex(builtinId), nullptr);
          }
          dialog->accept();
          return;
        }
        // Without a match, or with a copy asked for, the trimmed name is tried; the dialog closes
        // only if the manager accepts it.
        if (manager.createFromUnits(name->text().trimmed(), selections, use->isChecked(), nullptr)) {
          dialog->accept();
          return;
        }
        // The warning is opened as a child without blocking, and the offer stays behind it with
        // the typed name for another try.
        auto* box = new QMessageBox(QMessageBox::Warning, QObject::tr("Invalid unit profile name"),
                                    QObject::tr("The profile name must be nonempty and unique. Choose a "
                                                "different name."),
                                    QMessageBox::Ok, dialog);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
      });
  dialog->open();
  return dialog;
}

}  // namespace velto::app
