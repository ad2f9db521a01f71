// The state before a page of archived attribute edits: pages of up to 100 actions taken back to
// every earlier state, and each refusal with its message and an empty result.

#include "hydraulic_network_support.h"

#include <velto/model/model_edit_transaction.h>
#include <velto/store/hydraulic_reverse_preview.h>

#include <gtest/gtest.h>

namespace velto::zofta::hydraulic {
namespace {

using test::canonicalImage;

// A missing before image makes the edit a creation and a missing after image a removal; the
// refusal cases below use both forms.
model::ModelEntityEdit edit(const QUuid& uuid, const QString& type, std::optional<QByteArray> before,
                            std::optional<QByteArray> after) {
  return {uuid, type, std::move(before), std::move(after)};
}

template <class T>
model::ModelEntityEdit entityEdit(const T& before, const T& after) {
  return edit(after.uuid, model::ModelCodec<T>::typeName(), model::ModelCodec<T>::encode(before),
              model::ModelCodec<T>::encode(after));
}

// The edit carries the UUID of `after`, so passing two different networks gives an edit that names
// the second one. One of the refusal cases is built this way.
model::ModelEntityEdit rootEdit(const model::NetworkHydraulic& before, const model::NetworkHydraulic& after) {
  return edit(after.uuid, QString::fromLatin1(model::kNetworkHydraulicRootEntityType),
              model::hydraulicRootImage(before), model::hydraulicRootImage(after));
}

Bytes frameOf(const QList<model::ModelEntityEdit>& edits) {
  model::ModelEditTransaction transaction;
  QByteArray id = QUuid::createUuid().toRfc4122();
  // createUuid gives a version 4 UUID. This replaces the high four bits of byte 6 with 7 and keeps
  // the low four, so 0x4A becomes 0x7A; the variant bits in byte 8 are already right.
  id[6] = char((id[6] & 0x0F) | 0x70);  // a version 7 UUID
  transaction.transactionUuid = QUuid::fromRfc4122(id);
  transaction.operation = QStringLiteral("hydraulic.test.edit");
  transaction.edits = edits;
  QString error;
  const QByteArray frame = model::ModelEditTransactionCodec::encode(transaction, &error);
  // The codec reports a failure as an empty frame. Checking it here keeps an edit that could not
  // be encoded from being mistaken for a refusal by the preview.
  EXPECT_FALSE(frame.isEmpty()) << error.toStdString();
  return bytesFromQByteArray(frame);
}

// A seeded history of attribute-only actions: junction elevations (some junctions edited again),
// a pipe's diameter together with a junction, and the network's title.
struct History {
  // Holds one entry more than `frames`: frames[k] leads from states[k] to states[k + 1].
  std::vector<model::NetworkHydraulic> states;  // states[k]: after the first k actions
  std::vector<Bytes> frames;                    // oldest first

  explicit History(int actions) {
    // The 20 extra junctions guarantee that the indexes 0 to 14 used below exist.
    states.push_back(test::seededNetwork(41, 1, 20));
    for (int k = 0; k < actions; ++k) {
      model::NetworkHydraulic next = states.back();
      // `now` refers into `states`, so the edits must be built before the push_back at the end of
      // the loop body, which may move the vector's elements.
      const model::NetworkHydraulic& now = states.back();
      QList<model::ModelEntityEdit> edits;
      // Junctions come round again after 15 actions: junction 0 changes at k = 0, 15, 30 and so
      // on, so a long page has to undo several edits of one entity in the right order.
      const qsizetype j = k % 15;
      next.nodes_junctions[j].elevation_m += 1.0 + k;
      edits.append(entityEdit(now.nodes_junctions[j], next.nodes_junctions[j]));
      // At k = 38 both this condition and the next one hold (38 = 5 * 7 + 3 = 3 * 11 + 5), so that
      // action carries a junction, a pipe and a root edit in one frame.
      if (k % 7 == 3) {
        next.links_pipes[0].diameter_mm += 10;
        edits.append(entityEdit(now.links_pipes[0], next.links_pipes[0]));
      }
      if (k % 11 == 5) {
        next.title_line_1 = QStringLiteral("title %1").arg(k);
        edits.append(rootEdit(now, next));
      }
      frames.push_back(frameOf(edits));
      states.push_back(std::move(next));
    }
  }

  // The last `count` frames, newest first.
  std::vector<Bytes> page(std::size_t count) const {
    return {frames.rbegin(), frames.rbegin() + long(count)};
  }
};

TEST(HydraulicReversePreview, PagesReachEveryEarlierState) {
  const History history(100);
  const model::NetworkHydraulic& last = history.states.back();
  for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(37), std::size_t(100)}) {
    SCOPED_TRACE(count);
    // The leftover text shows that success resets the message to null.
    QString error = QStringLiteral("stale");
    const auto earlier = previewReverseHydraulicActions(last, history.page(count), &error);
    ASSERT_TRUE(earlier) << error.toStdString();
    EXPECT_TRUE(error.isNull());
    // Taking 37 of the 100 actions back must give states[63]; a count of 0 must give the current
    // network unchanged.
    EXPECT_EQ(canonicalImage(*earlier), canonicalImage(history.states[100 - count]));
  }
}

// Only the final state must validate: a pipe led to an unknown node and back again is fine.
TEST(HydraulicReversePreview, IntermediateStatesNeedNotValidate) {
  const model::NetworkHydraulic start = test::seededNetwork(42, 1);
  model::NetworkHydraulic broken = start;
  broken.links_pipes[0].node_uuid_from = QUuid::createUuid();
  // Read newest first, the first frame takes the pipe from `start` back to `broken`, and the
  // second takes it from `broken` back to `start`.
  const std::vector<Bytes> newestFirst{frameOf({entityEdit(broken.links_pipes[0], start.links_pipes[0])}),
                                       frameOf({entityEdit(start.links_pipes[0], broken.links_pipes[0])})};
  const auto earlier = previewReverseHydraulicActions(start, newestFirst);
  ASSERT_TRUE(earlier);
  EXPECT_EQ(canonicalImage(*earlier), canonicalImage(start));

  QString error;
  // With the first frame alone the result would be `broken`, whose pipe starts at an unknown node,
  // so the check of the final state refuses it.
  EXPECT_FALSE(previewReverseHydraulicActions(start, {newestFirst[0]}, &error));
  EXPECT_TRUE(error.startsWith("Historical state has invalid model references or values: pipe["))
      << error.toStdString();
}

TEST(HydraulicReversePreview, RefusesWhatItCannotTakeBack) {
  // With sixteen actions the last one, k = 15, edits junction 0 again, as k = 0 did. The case with
  // the oldest frame first depends on this.
  const History history(16);
  const model::NetworkHydraulic& now = history.states.back();
  const model::HydraulicNodeJunction& junction = now.nodes_junctions[0];
  const QString junctionType = model::ModelCodec<model::HydraulicNodeJunction>::typeName();
  const QByteArray image = model::ModelCodec<model::HydraulicNodeJunction>::encode(junction);
  model::HydraulicNodeJunction older = junction;
  older.elevation_m -= 1;
  const QByteArray olderImage = model::ModelCodec<model::HydraulicNodeJunction>::encode(older);
  model::HydraulicNodeJunction renamed = older;
  renamed.uuid = QUuid::createUuid();
  model::NetworkHydraulic otherNetwork = now;
  otherNetwork.uuid = QUuid::createUuid();
  model::NetworkHydraulic retitled = now;
  retitled.title_line_1 = QStringLiteral("before");
  const QByteArray rootImage = model::hydraulicRootImage(now);

  struct Case {
    const char* name;
    std::vector<Bytes> frames;
    // Where a message ends in a colon and a blank, the image itself decodes and there is no
    // decoder text to append; what does not fit is the UUID in it.
    QString message;  // exact
  };
  // In the case with the oldest first, action 0 raised junction 0 by 1 and action 15 by 16. The
  // current elevation is thus 17 above the start, while the after image in frame 0 is 1 above it.
  // In the removal case the first frame can be taken back, so the refusal comes from the second,
  // and the partly reversed network must not be returned. The tank case looks for a junction's
  // UUID among the tanks.
  const Case cases[] = {
      {"101 frames", std::vector<Bytes>(101, history.frames.back()),
       "Historical action preview exceeds 100-event page limit"},
      {"creation",
       {frameOf({edit(junction.uuid, junctionType, std::nullopt, image)})},
       "Historical create/delete needs membership-order provenance"},
      {"removal among edits",
       {history.frames.back(), frameOf({edit(junction.uuid, junctionType, image, std::nullopt)})},
       "Historical create/delete needs membership-order provenance"},
      {"root edit without before image",
       {frameOf({edit(now.uuid, "NetworkHydraulicRoot", std::nullopt, rootImage)})},
       "Historical create/delete needs membership-order provenance"},
      {"damaged frame", {Bytes(64, 7)}, "Invalid archived MODEL frame: Invalid edit transaction frame"},
      {"oldest first", {history.frames[0], history.frames[15]}, "Historical entity after-image mismatch"},
      {"after image with a trailing byte",
       {frameOf({edit(junction.uuid, junctionType, olderImage, image + '\0')})},
       "Historical entity after-image mismatch"},
      {"storage key as type",
       {frameOf({edit(junction.uuid, "hydraulic.junction", olderImage, image)})},
       "Unknown historical hydraulic entity type: hydraulic.junction"},
      {"type in other case",
       {frameOf({edit(junction.uuid, "hydraulicnodejunction", olderImage, image)})},
       "Unknown historical hydraulic entity type: hydraulicnodejunction"},
      {"entity not in its collection",
       {frameOf({edit(junction.uuid, model::ModelCodec<model::HydraulicNodeTank>::typeName(), olderImage,
                      image)})},
       "Historical member UUID is not present in its collection"},
      {"before image of another entity",
       {frameOf({edit(junction.uuid, junctionType,
                      model::ModelCodec<model::HydraulicNodeJunction>::encode(renamed), image)})},
       "Historical entity before-image is invalid: "},
      {"damaged before image",
       {frameOf({edit(junction.uuid, junctionType, olderImage.left(20), image)})},
       "Historical entity before-image is invalid: Invalid model type or unsupported codec format"},
      {"root edit of another network",
       {frameOf({rootEdit(retitled, otherNetwork)})},
       "Historical root after-image does not match current state"},
      {"root before image of another network",
       {frameOf(
           {edit(now.uuid, "NetworkHydraulicRoot", model::hydraulicRootImage(otherNetwork), rootImage)})},
       "Historical root before-image is invalid: "},
      {"damaged root before image",
       {frameOf({edit(now.uuid, "NetworkHydraulicRoot", olderImage, rootImage)})},
       "Historical root before-image is invalid: Invalid or noncanonical network-root metadata image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    EXPECT_FALSE(previewReverseHydraulicActions(now, c.frames, &error));
    EXPECT_EQ(error, c.message);
    // The message pointer is optional, and a refusal must work without it.
    EXPECT_FALSE(previewReverseHydraulicActions(now, c.frames, nullptr));
  }
  // The root title is taken back with the rest of a valid page.
  const auto earlier = previewReverseHydraulicActions(now, {frameOf({rootEdit(retitled, now)})});
  ASSERT_TRUE(earlier);
  // Action 5 of the history set the title to "title 5", so "before" can come from the edit's
  // before image alone.
  EXPECT_EQ(earlier->title_line_1, QStringLiteral("before"));
}

}  // namespace
}  // namespace velto::zofta::hydraulic
