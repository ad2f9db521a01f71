#pragma once

// Whether two records have the same image, decided without writing either: each field is
// compared as the image writer writes it (numbers by their bits, text with its null state, lists
// element by element). For records that can be written this answers exactly as comparing their
// images would; a record that cannot be written (a non-finite number, an undeclared enumerator)
// is refused where it is written, so callers keep writing the records they have not matched.

#include <velto/model/model_fields.h>

#include <bit>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace velto::model {

template <class T>
bool sameModelImage(const T& a, const T& b);

namespace model_image_equality_detail {

// The visitor modelFields calls with a record's members in image order.
template <class F>
struct FieldsCall {
  F& call;
  template <class... Values>
  void fields(const Values&... values) {
    call(values...);
  }
};

template <class F, class R>
void withFields(const R& record, F&& call) {
  FieldsCall<std::remove_reference_t<F>> visitor{call};
  modelFields(visitor, record);
}

}  // namespace model_image_equality_detail

template <class T>
bool sameModelField(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, qint32> || std::is_same_v<T, quint64> ||
                       std::is_same_v<T, QUuid> || ModelEnumeration<T>) {
    return a == b;
  } else if constexpr (std::is_same_v<T, QString>) {
    return a.isNull() == b.isNull() && a == b;
  } else if constexpr (std::is_same_v<T, QDate>) {
    return a.toJulianDay() == b.toJulianDay();
  } else if constexpr (std::is_same_v<T, QStringList> || IsQList<T>::value) {
    if (a.size() != b.size()) {
      return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
      if (!sameModelField(a[i], b[i])) {
        return false;
      }
    }
    return true;
  } else if constexpr (IsOptional<T>::value) {
    return a.has_value() == b.has_value() && (!a || sameModelField(*a, *b));
  } else {
    return sameModelImage(a, b);
  }
}

template <class T>
bool sameModelImage(const T& a, const T& b) {
  bool same = false;
  model_image_equality_detail::withFields(a, [&](const auto&... first) {
    const auto firsts = std::forward_as_tuple(first...);
    model_image_equality_detail::withFields(b, [&](const auto&... second) {
      const auto seconds = std::forward_as_tuple(second...);
      same = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (sameModelField(std::get<I>(firsts), std::get<I>(seconds)) && ...);
      }
      (std::make_index_sequence<sizeof...(second)>{});
    });
  });
  return same;
}

}  // namespace velto::model
