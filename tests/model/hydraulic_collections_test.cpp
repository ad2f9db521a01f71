// The collection table every list of the eighteen collections is read from: what the store, the
// wire and the image rely on it to hold.

#include <velto/model/hydraulic_collections.h>
#include <velto/model/hydraulic_entity_types.h>
#include <velto/model/model_codec.h>
#include <velto/model/network_hydraulic.h>

#include <QList>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <vector>

namespace velto::model {
namespace {

// Storage kinds 1 to 18 are the entity records' (the store reads a record's collection from its
// kind, and the network's own records use kinds from 100 on): each names one collection.
TEST(HydraulicCollectionTable, StorageKindsNumberTheEntityRecordsOnceEach) {
  std::vector<int> seen(kHydraulicCollectionCount + 1, 0);
  for (const HydraulicCollectionRow& row : kHydraulicCollectionRows) {
    ASSERT_GE(row.storageKind, 1);
    ASSERT_LE(row.storageKind, kHydraulicCollectionCount);
    ++seen[row.storageKind];
  }
  for (std::size_t kind = 1; kind <= kHydraulicCollectionCount; ++kind) {
    EXPECT_EQ(seen[kind], 1) << "storage kind " << kind;
  }
}

// Frames name an entity by the type its image carries, the field merge by its type key: both must
// tell the collections apart and agree with the codec and the entity type names.
TEST(HydraulicCollectionTable, TextsAreUniqueAndAgreeWithTheCodec) {
  QSet<QString> typeTexts;
  QSet<QString> mergeKeys;
  QSet<QString> names;
  forEachHydraulicCollectionEntry([&](const auto& entry) {
    using Record = typename std::decay_t<decltype(entry)>::Record;
    const HydraulicCollectionRow& row = kHydraulicCollectionRows[entry.index];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(QString::fromLatin1(entry.typeText), ModelCodec<Record>::typeName());
    EXPECT_STREQ(entry.typeText, row.typeText);
    EXPECT_STREQ(entry.mergeTypeKey, HydraulicEntityType<Record>::key);
    EXPECT_STREQ(row.mergeTypeKey, QByteArray("hydraulic.").append(row.kindWord).constData());
    EXPECT_EQ(entry.storageKind, row.storageKind);
    EXPECT_EQ(std::size_t(entry.id), entry.index);
    EXPECT_NE(QString::fromLatin1(entry.typeText), QLatin1String(kNetworkHydraulicRootEntityType));
    typeTexts.insert(QString::fromLatin1(entry.typeText));
    mergeKeys.insert(QString::fromLatin1(entry.mergeTypeKey));
    names.insert(QString::fromLatin1(entry.name));
  });
  EXPECT_EQ(std::size_t(typeTexts.size()), kHydraulicCollectionCount);
  EXPECT_EQ(std::size_t(mergeKeys.size()), kHydraulicCollectionCount);
  EXPECT_EQ(std::size_t(names.size()), kHydraulicCollectionCount);
}

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<QList<T>> : std::true_type {};

// Every list the network holds is a collection of the table, and the table's order is the
// members' order (the image and the collection index follow it). A member added to the network
// stops this from compiling until it is counted here.
TEST(HydraulicCollectionTable, HoldsEveryListOfTheNetworkInMemberOrder) {
  NetworkHydraulic network;
  auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
         m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38] = network;
  std::vector<const void*> lists;
  std::apply(
      [&](auto&... member) {
        const auto note = [&](auto& one) {
          if constexpr (IsList<std::decay_t<decltype(one)>>::value) {
            lists.push_back(&one);
          }
        };
        (note(member), ...);
      },
      std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
               m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38));
  std::vector<const void*> table;
  forEachHydraulicCollectionEntry([&](const auto& entry) { table.push_back(&(network.*entry.member)); });
  EXPECT_EQ(lists, table);
  ASSERT_EQ(table.size(), kHydraulicCollectionCount);
  forEachHydraulicCollectionIndex([&](auto index) {
    EXPECT_EQ(static_cast<const void*>(&hydraulicCollectionAt<decltype(index)::value>(network)),
              table[decltype(index)::value]);
  });
}

}  // namespace
}  // namespace velto::model
