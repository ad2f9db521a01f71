#pragma once

// A canvas over a real network model for the entities' tests: the linear projection of the
// collections' tests on an 800 x 600 widget, a network built through HydraulicData with capture
// off, and the recorded frames of what the canvas then does, with their undo and replay.

#include "../app/hydraulic_data_test_support.h"
#include "map_canvas_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_model.h>
#include <velto/model/model_edit_transaction.h>

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace velto::map::canvas_test {

// The frame with before- and after-images swapped: applying it undoes the edit.
inline QByteArray invertedFrame(const QByteArray& frame) {
  auto transaction = model::ModelEditTransactionCodec::decode(frame);
  if (!transaction) {
    return {};
  }
  for (auto& edit : transaction->edits) {
    std::swap(edit.before, edit.after);
  }
  return model::ModelEditTransactionCodec::encode(*transaction);
}

inline QStringList operationNames(const QList<QByteArray>& frames) {
  QStringList names;
  for (const QByteArray& frame : frames) {
    const auto transaction = model::ModelEditTransactionCodec::decode(frame);
    names << (transaction ? transaction->operation : QStringLiteral("<undecodable>"));
  }
  return names;
}

struct CanvasFixture {
  CanvasFixture() {
    // The network model announces its start-up network from the event loop; let that pass first.
    QCoreApplication::processEvents();
    canvas->resize(kWidth, kHeight);
    model::NetworkHydraulic network;
    network.uuid = QUuid::createUuid();
    data.replaceNetworkHydraulic(network, {});
  }

  // Starts the canvas over the network as it is now and records every edit from here on.
  void start() {
    entities = new MapCanvasEntities(&mapModel, &data, canvas.get());
    entities->setProjection(std::make_unique<LinearProjection>());
    before = data.networkHydraulic();
    data.setLogicalEditCaptureEnabled(true);
    log = std::make_unique<test::SignalLog>(data);
  }

  QStringList operations() const { return operationNames(log->frames); }

  // The before-images in reverse give back the network of start(); the after-images replay the
  // live one. Compared entity by entity, image by image.
  void expectUndoAndReplay() const {
    model::NetworkHydraulic undone = data.networkHydraulic();
    for (auto it = log->frames.crbegin(); it != log->frames.crend(); ++it) {
      ASSERT_TRUE(test::applyFrame(undone, invertedFrame(*it)));
    }
    EXPECT_TRUE(test::changedEntities(undone, before).isEmpty());
    model::NetworkHydraulic replayed = before;
    for (const QByteArray& frame : log->frames) {
      ASSERT_TRUE(test::applyFrame(replayed, frame));
    }
    EXPECT_TRUE(test::changedEntities(replayed, data.networkHydraulic()).isEmpty());
    EXPECT_EQ(test::networkImage(replayed), test::networkImage(data.networkHydraulic()));
  }

  QPointF screenOf(const QUuid& uuid) const {
    const auto marker = entities->markerByUuid(uuid);
    return marker ? entities->markers().screenFromWgs84(marker->coordinate) : QPointF();
  }

  std::unique_ptr<QWidget> canvas = std::make_unique<QWidget>();
  MapModel mapModel;
  app::HydraulicData data;
  MapCanvasEntities* entities = nullptr;  // a child of the canvas
  model::NetworkHydraulic before;
  std::unique_ptr<test::SignalLog> log;
};

}  // namespace velto::map::canvas_test
