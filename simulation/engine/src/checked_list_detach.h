#pragma once

// A shared list about to change gets storage of its own here, where memory that cannot be had is
// thrown as std::bad_alloc. Qt's own detach (the first non-const access to a shared list) does not
// check that storage and writes through a null pointer instead, so a run that ran out of memory
// would crash rather than fail.

#include <QList>

#include <algorithm>
#include <initializer_list>

namespace velto::simulation {

template <class T>
void detachListChecked(QList<T>& list) {
  if (list.isDetached() || list.isEmpty()) {
    return;
  }
  QList<T> own;
  own.append(list.cbegin(), list.cend());  // grows through Qt's checked path
  list.swap(own);
}

// The list of `items`. Qt's list constructor from braces does not check its storage either, nor do
// its constructor of a size and its `mid`: these build an empty list and grow it through Qt's checked
// path instead (appending, or `resize`, which throws where the storage cannot be had).
template <class T>
QList<T> checkedListOf(std::initializer_list<T> items) {
  QList<T> list;
  for (const T& item : items) {
    list.append(item);
  }
  return list;
}

// `size` default values.
template <class T>
QList<T> checkedListOfSize(qsizetype size) {
  QList<T> list;
  list.resize(size);
  return list;
}

// The items of `list` from `from` on, at most `length` of them (all for a negative one).
template <class T>
QList<T> checkedMid(const QList<T>& list, qsizetype from, qsizetype length = -1) {
  QList<T> part;
  if (from >= list.size()) {
    return part;
  }
  const qsizetype end = length < 0 ? list.size() : std::min(list.size(), from + length);
  part.append(list.cbegin() + from, list.cbegin() + end);
  return part;
}

}  // namespace velto::simulation
