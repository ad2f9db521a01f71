// Writes the seed corpus of the field merge fuzzer: for every entity type, images of seeded
// random records in which ours and theirs change one field each, both change the same field with
// and without a choice, and everything differs: model_field_merge_seed_writer <corpus folder>.

#include "../model/support/record_samples.h"
#include "model_field_merge_input.h"

#include <velto/model/model_codec.h>

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

using namespace velto::model;
using velto::fuzz::FieldMergeInput;
using velto::test::Random;

const QUuid kEntity = QUuid::fromString(QStringLiteral("{0190f3a1-2b3c-7d4e-8f50-617283940a1b}"));

// Draws field `index` of the record (counted in declaration order) anew.
template <class T>
void redraw(T& record, std::size_t index, Random& random) {
  std::size_t position = 0;
  std::apply(
      [&](auto&... field) {
        ((position++ == index ? velto::test::fillRandomly(field, random) : void()), ...);
      },
      velto::test::fieldsOf(record));
  record.uuid = kEntity;
}

template <class T>
T randomEntity(Random& random) {
  T record = velto::test::randomRecord<T>(random);
  record.uuid = kEntity;
  return record;
}

bool write(const QString& folder, const QString& name, const FieldMergeInput& input) {
  QDir().mkpath(folder);
  QFile file(folder + QLatin1Char('/') + name);
  const QByteArray bytes = velto::fuzz::encodeFieldMergeInput(input);
  return !input.base.isEmpty() && !input.ours.isEmpty() && !input.theirs.isEmpty() &&
         file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

template <class T>
bool writeSeeds(const QString& folder, quint8 type, Random& random) {
  constexpr std::size_t fields = velto::test::fieldCount<T>();
  const T base = randomEntity<T>(random);
  T ours = base;
  T theirs = base;
  redraw(ours, fields - 1, random);
  redraw(theirs, 0, random);
  const QString name = velto::fuzz::entityTypeKey(type).mid(10);
  FieldMergeInput input{
      type, kEntity, ModelCodec<T>::encode(base), ModelCodec<T>::encode(ours), ModelCodec<T>::encode(theirs),
      {}};
  bool written = write(folder, name + QStringLiteral("_apart"), input);

  redraw(theirs, fields - 1, random);
  input.theirs = ModelCodec<T>::encode(theirs);
  written = written && write(folder, name + QStringLiteral("_same_field"), input);
  input.resolutions = {{QStringLiteral("id"), true}, {QStringLiteral("metadata.tags"), false}};
  written = written && write(folder, name + QStringLiteral("_chosen"), input);

  input.ours = ModelCodec<T>::encode(randomEntity<T>(random));
  input.theirs = ModelCodec<T>::encode(randomEntity<T>(random));
  return written && write(folder, name + QStringLiteral("_all"), input);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/model_field_merge_fuzzer");
  Random random(28);
  quint8 type = 0;
  bool written = true;
  [&]<class... T>(std::type_identity<std::tuple<T...>>) {
    ((written = written && writeSeeds<T>(folder, type++, random)), ...);
  }(std::type_identity<HydraulicEntityRecordTypes>{});
  return written ? 0 : 1;
}
