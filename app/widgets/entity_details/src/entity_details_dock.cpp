/*
 * Shows one editable inspector at a time, in a dock of fixed width, for the entity selected in the
 * network. A selection signal of HydraulicData reaches the matching showEntity method, which
 * builds a fresh inspector and passes it to setInspector; there the previous one is retired and
 * the last tab and head-loss formulas are carried over. A newly loaded network clears the
 * inspector, and a geometry change clears it if its entity no longer exists. A refused edit
 * rebuilds it through reshowEntity. The dock starts hidden and setInspector makes it visible.
 */
#include <velto/app/live_ui_text.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/widgets/entity_details_demand_point.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_junction.h>
#include <velto/app/widgets/entity_details_pipe.h>
#include <velto/app/widgets/entity_details_pump.h>
#include <velto/app/widgets/entity_details_reservoir.h>
#include <velto/app/widgets/entity_details_tank.h>
#include <velto/app/widgets/entity_details_valve.h>

#include <QCoreApplication>
#include <QTimer>

namespace velto::app {

EntityInspectorDock::EntityInspectorDock(HydraulicData* data, QWidget* parent)
    : QDockWidget(parent), hydraulicData(data) {
  // Title and tooltip depend on both the translation and the key binding, so one lambda builds
  // them and is used for either change.
  const auto retitle = [this] {
    // No key sequence shows as empty brackets, not as the registry's dash.
    const bool assigned =
        !guiShortcutRegistry()->keySequence(velto::app::GuiShortcutId::SidebarToggle).isEmpty();
    const QString keys =
        assigned ? guiShortcutPresentation(velto::app::GuiShortcutId::SidebarToggle) : QString();
    setWindowTitle(
        QCoreApplication::translate("LiveUiText", "Entity Inspector  |  [%1] Toggle sidebar").arg(keys));
    setToolTip(
        QCoreApplication::translate("LiveUiText", "Press %1 to show or hide the right sidebar.").arg(keys));
  };
  velto::app::LiveUiText::bind(this, retitle);
  connect(guiShortcutRegistry(), &velto::app::GuiShortcutRegistry::shortcutChanged, this,
          [retitle](velto::app::GuiShortcutId id) {
            // Other shortcuts do not occur in these texts, so a change of theirs is ignored.
            if (id == velto::app::GuiShortcutId::SidebarToggle) {
              retitle();
            }
          });
  // Equal minimum and maximum pin the width to 380 pixels; the height stays free.
  setMinimumWidth(380);
  setMaximumWidth(380);
  resize(380, height());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  setAllowedAreas(Qt::RightDockWidgetArea);
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
              QDockWidget::DockWidgetFloatable);
  // Without data nothing is connected, and an inspector appears only when a showEntity method is
  // called directly.
  if (hydraulicData) {
    connect(hydraulicData, &HydraulicData::signalSelectedJunction, this,
            &EntityInspectorDock::showEntityJunction);
    connect(hydraulicData, &HydraulicData::signalSelectedReservoir, this,
            &EntityInspectorDock::showEntityReservoir);
    connect(hydraulicData, &HydraulicData::signalSelectedPipe, this, &EntityInspectorDock::showEntityPipe);
    connect(hydraulicData, &HydraulicData::signalSelectedValve, this, &EntityInspectorDock::showEntityValve);
    connect(hydraulicData, &HydraulicData::signalSelectedPump, this, &EntityInspectorDock::showEntityPump);
    connect(hydraulicData, &HydraulicData::signalSelectedTank, this, &EntityInspectorDock::showEntityTank);
    connect(hydraulicData, &HydraulicData::signalSelectedDemandPoint, this,
            &EntityInspectorDock::showEntityDemandPoint);
    // An inspector of an entity that is gone (another network opened, the entity deleted or
    // undone away) must not stay on screen with editable fields.
    connect(hydraulicData, &HydraulicData::signalNetworkLoaded, this, &EntityInspectorDock::clearEntity);
    connect(hydraulicData, &HydraulicData::signalNetworkGeometryChanged, this,
            &EntityInspectorDock::clearEntityIfGone);
    // A refused edit leaves typed text that the network does not hold; once the refusing call has
    // returned the inspector shows the network's values again.
    connect(hydraulicData, &HydraulicData::signalEditRefused, this, [this] {
      // Several refusals before the event loop runs again lead to one reshow: the first sets the
      // flag, and reshowEntity resets it.
      if (!reshowScheduled) {
        reshowScheduled = true;
        QTimer::singleShot(0, this, &EntityInspectorDock::reshowEntity);
      }
    });
  }
  // Nothing is selected yet; setInspector shows the dock with the first entity.
  hide();
}

EntityInspectorDock::~EntityInspectorDock() = default;

// The formulas are kept even with no inspector open, because setInspector hands them to the next
// one.
void EntityInspectorDock::onHeadlossFormulaChanged(HeadlossFormulas formulas) {
  headlossFormulas = formulas;
  if (inspector) {
    inspector->onHeadlossFormulaChanged(formulas);
  }
}

void EntityInspectorDock::clearEntity() {
  if (inspector) {
    // Off the dock at once: until its deletion nothing can be typed into it.
    inspector->setEnabled(false);
    // Deletion is deferred, since this can run while a signal or event of the inspector itself is
    // still being handled. The pointer is cleared at once, so later calls see no inspector.
    inspector->hide();
    if (widget() == inspector) {
      setWidget(nullptr);
    }
    inspector->deleteLater();
    inspector = nullptr;
  }
}

// Runs on geometry changes that may leave the entity in place. Demand points have their own lookup
// beside nodes and links, so all three must fail before the inspector is cleared.
void EntityInspectorDock::clearEntityIfGone() {
  if (!inspector || hydraulicData == nullptr) {
    return;
  }
  const QUuid uuid = inspector->boundUuid();
  const bool exists = hydraulicData->nodeEntityType(uuid).has_value() ||
                      hydraulicData->linkEntityType(uuid).has_value() ||
                      hydraulicData->demandPoint(uuid).has_value();
  if (!exists) {
    clearEntity();
  }
}

void EntityInspectorDock::reshowEntity() {
  // Reset before the early return; otherwise one reshow without an inspector would block all later
  // ones.
  reshowScheduled = false;
  if (!inspector || hydraulicData == nullptr) {
    return;
  }
  // The inspector knows its entity by UUID, not by kind, so the lookups are tried in turn and the
  // first hit picks the inspector. For a pump, the five lookups before it come back empty and
  // showEntityPump builds a new widget from the stored record, which drops the refused text.
  const QUuid uuid = inspector->boundUuid();
  if (const auto junction = hydraulicData->junction(uuid)) {
    showEntityJunction(*junction);
  } else if (const auto reservoir = hydraulicData->reservoir(uuid)) {
    showEntityReservoir(*reservoir);
  } else if (const auto tank = hydraulicData->tank(uuid)) {
    showEntityTank(*tank);
  } else if (const auto demandPoint = hydraulicData->demandPoint(uuid)) {
    showEntityDemandPoint(*demandPoint);
  } else if (const auto pipe = hydraulicData->pipe(uuid)) {
    showEntityPipe(*pipe);
  } else if (const auto pump = hydraulicData->pump(uuid)) {
    showEntityPump(*pump);
  } else if (const auto valve = hydraulicData->valve(uuid)) {
    showEntityValve(*valve);
  } else {
    // The entity vanished between the refusal and this deferred call.
    clearEntity();
  }
}

void EntityInspectorDock::showEntityJunction(const model::HydraulicNodeJunction& junction) {
  // Created without a parent, as are the other inspectors; setWidget later makes the dock its
  // owner.
  setInspector(new EntityInspectorJunction(hydraulicData, junction.uuid, nullptr));
}

void EntityInspectorDock::showEntityReservoir(const model::HydraulicNodeReservoir& reservoir) {
  setInspector(new EntityInspectorReservoir(hydraulicData, reservoir.uuid, nullptr));
}

void EntityInspectorDock::showEntityPipe(const model::HydraulicLinkPipe& pipe) {
  setInspector(new EntityInspectorPipe(hydraulicData, pipe, nullptr));
}

void EntityInspectorDock::showEntityValve(const model::HydraulicLinkValve& valve) {
  setInspector(new EntityInspectorValve(hydraulicData, valve, nullptr));
}

void EntityInspectorDock::showEntityPump(const model::HydraulicLinkPump& pump) {
  setInspector(new EntityInspectorPump(hydraulicData, pump, nullptr));
}

void EntityInspectorDock::showEntityTank(const model::HydraulicNodeTank& tank) {
  setInspector(new EntityInspectorTank(hydraulicData, tank.uuid, nullptr));
}

void EntityInspectorDock::showEntityDemandPoint(const model::HydraulicDemandPoint& demandPoint) {
  setInspector(new EntityInspectorDemandPoint(hydraulicData, demandPoint.uuid, nullptr));
}

void EntityInspectorDock::setInspector(EntityInspectorWidget* next) {
  if (inspector) {
    // Deferred, because the new selection may stem from an action inside the old inspector.
    inspector->deleteLater();
  }
  inspector = next;
  // The tab is restored before the connection below, so a tab signal from this step cannot
  // overwrite lastTabIndex.
  inspector->setCurrentTabIndex(lastTabIndex);
  connect(inspector, &EntityInspectorWidget::signalCurrentTabChanged, this,
          [this](int index) { lastTabIndex = index; });
  connect(inspector, &EntityInspectorWidget::signalManagePatternsRequested, this,
          &EntityInspectorDock::signalManagePatternsRequested);
  setWidget(inspector);
  // A new inspector has not heard of earlier formula changes, so the stored flags are applied
  // here.
  inspector->onHeadlossFormulaChanged(headlossFormulas);
  setVisible(true);
}

}  // namespace velto::app
