#pragma once

#include <optional>
#include <ostream>

#include <QString>
#include <QStringList>

// Readable failure messages for Qt texts in GoogleTest assertions; shared by every
// test program, so that no two headers define the same printer.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const std::optional<QString>& text, std::ostream* out) {
  if (text) {
    PrintTo(*text, out);
  } else {
    *out << "(no text)";
  }
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{';
  for (qsizetype i = 0; i < texts.size(); ++i) {
    *out << (i == 0 ? "" : ", ");
    PrintTo(texts[i], out);
  }
  *out << '}';
}
