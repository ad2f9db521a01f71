// Merges arbitrary base, ours and theirs images under each entity type key with arbitrary
// resolutions (framing in model_field_merge_input.h). A result is one of its two forms, a merged
// image is the canonical image of the entity, and resolving every conflicting field always gives
// a merged image.

#include "model_field_merge_input.h"

#include <velto/model/model_codec.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace velto::model;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

template <class T>
void checkImage(const QByteArray& image, const QUuid& entity) {
  const std::optional<T> record = ModelCodec<T>::decode(image);
  require(record && record->uuid == entity && ModelCodec<T>::encode(*record) == image);
}

void checkMergedImage(const QString& key, const QByteArray& image, const QUuid& entity) {
  bool known = false;
  [&]<class... T>(std::type_identity<std::tuple<T...>>) {
    ((key == QLatin1String(HydraulicEntityType<T>::key) ? (checkImage<T>(image, entity), known = true)
                                                        : false),
     ...);
  }(std::type_identity<HydraulicEntityRecordTypes>{});
  require(known);
}

void checkForm(const ModelFieldMerge& merge) {
  require(merge.mergedImage.isEmpty() != merge.conflictingFields.isEmpty());
  for (qsizetype i = 0; i < merge.conflictingFields.size(); ++i) {
    require(merge.conflictingFields.indexOf(merge.conflictingFields[i]) == i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velto::fuzz::FieldMergeInput input =
      velto::fuzz::decodeFieldMergeInput(QByteArrayView(data, qsizetype(size)));
  const QString key = velto::fuzz::entityTypeKey(input.type);
  const std::optional<ModelFieldMerge> merged =
      mergeModelFields(input.entity, key, input.base, input.ours, input.theirs, input.resolutions);
  if (!merged) {
    return 0;
  }
  checkForm(*merged);
  if (!merged->mergedImage.isEmpty()) {
    checkMergedImage(key, merged->mergedImage, input.entity);
    return 0;
  }
  for (const QString& field : merged->conflictingFields) {
    input.resolutions.insert(field, true);
  }
  const std::optional<ModelFieldMerge> resolved =
      mergeModelFields(input.entity, key, input.base, input.ours, input.theirs, input.resolutions);
  require(resolved && resolved->conflictingFields.isEmpty());
  checkMergedImage(key, resolved->mergedImage, input.entity);
  return 0;
}
