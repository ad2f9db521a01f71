#pragma once

// A check of a wrapped text field's layout, shared by the widget tests and the window walks.

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace velto::test {

// Expects every laid-out line of the field's text to fit inside its viewport; returns how many
// lines the text takes.
inline int expectLinesInside(const QPlainTextEdit* field) {
  int lines = 0;
  for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    EXPECT_NE(layout, nullptr);
    if (layout == nullptr)
      continue;
    for (int i = 0; i < layout->lineCount(); ++i) {
      EXPECT_LE(layout->lineAt(i).naturalTextWidth(), field->viewport()->width() + 1) << lines + i;
    }
    lines += layout->lineCount();
  }
  return lines;
}

}  // namespace velto::test
