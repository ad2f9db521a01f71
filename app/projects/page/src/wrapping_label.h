#pragma once

// The inspector's message and caption lines: word-wrapped labels that take the dock's width
// instead of widening it, growing in height as the text needs.

#include <QLabel>
#include <QSizePolicy>
#include <QString>

namespace velto::app {

inline QLabel* wrappingLabel(QWidget* parent, const char* objectName = nullptr) {
  auto* label = new QLabel(parent);
  if (objectName)
    label->setObjectName(QString::fromLatin1(objectName));
  label->setWordWrap(true);
  label->setMinimumWidth(0);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  label->setSizePolicy(policy);
  return label;
}

}  // namespace velto::app
