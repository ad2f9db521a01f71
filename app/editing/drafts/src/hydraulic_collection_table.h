#pragma once

// Dispatch over the eighteen entity collections of the model's collection table: the record type,
// its type text in edit transactions and History deltas, the database's record kind (storageKind)
// and the collection's index. Frames and deltas name an entity by type text, and everything that
// applies them dispatches through here.

#include <velto/model/hydraulic_collections.h>
#include <velto/model/network_hydraulic.h>

#include <QList>
#include <QStringView>
#include <QtGlobal>

#include <utility>

namespace velto::app::editing_detail {

// Calls visit(entry) for every collection, in the network's order.
template <class Visitor>
void forEachHydraulicCollection(Visitor&& visit) {
  model::forEachHydraulicCollectionEntry(std::forward<Visitor>(visit));
}

// Calls visit(entry) for the collection whose type text is exactly `type` (case-sensitive) and
// returns true; false when no collection has that text.
template <class Visitor>
bool visitHydraulicCollection(QStringView type, Visitor&& visit) {
  bool found = false;
  forEachHydraulicCollection([&](const auto& entry) {
    if (!found && type == QLatin1String(entry.typeText)) {
      found = true;
      visit(entry);
    }
  });
  return found;
}

// The index of the first record carrying `uuid`, -1 when none; `duplicate` is set when a second one
// follows.
template <class T>
qsizetype findUniqueRecord(const QList<T>& collection, const QUuid& uuid, bool& duplicate) {
  duplicate = false;
  qsizetype found = -1;
  for (qsizetype i = 0; i < collection.size(); ++i) {
    if (collection.at(i).uuid == uuid) {
      if (found >= 0) {
        duplicate = true;
        return found;
      }
      found = i;
    }
  }
  return found;
}

}  // namespace velto::app::editing_detail
