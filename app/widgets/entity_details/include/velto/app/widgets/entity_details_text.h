#pragma once

// Texts of the inspectors that follow the interface language: titled groups, caption labels whose
// source can be exchanged, and choice items translated from a source text. The untranslated
// source stays on the widget (a dynamic property or an item role), and one velto::app::LiveUiText
// retranslator per widget rewrites the texts from it on every language change. Context
// "LiveUiText".

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/group_box_collapsible.h>

#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QString>
#include <QVariant>

namespace velto::app::EntityInspectorText {

inline constexpr int kSourceRole = 7597;
inline constexpr int kArgumentRole = 7598;

inline QString translated(const QByteArray& source) {
  return QCoreApplication::translate("LiveUiText", source.constData());
}

// `title` must live as long as the program (a literal).
inline GroupBoxCollapsible* group(const char* title) {
  auto* box = new GroupBoxCollapsible();
  velto::app::LiveUiText::bind(
      box, [box, title] { box->setTitle(QCoreApplication::translate("LiveUiText", title)); });
  return box;
}

inline void setCaption(QLabel* label, const char* source) {
  const bool installed = label->property("veltoCaptionSource").isValid();
  label->setProperty("veltoCaptionSource", QByteArray(source));
  if (installed) {
    label->setText(translated(QByteArray(source)));
    return;
  }
  velto::app::LiveUiText::bind(
      label, [label] { label->setText(translated(label->property("veltoCaptionSource").toByteArray())); });
}

inline void addChoice(QComboBox* box, const char* source, const QVariant& value) {
  box->addItem(QIcon(), translated(QByteArray(source)), value);
  box->setItemData(box->count() - 1, QByteArray(source), kSourceRole);
  if (box->property("veltoTranslatedChoices").toBool()) {
    return;
  }
  box->setProperty("veltoTranslatedChoices", true);
  velto::app::LiveUiText::bind(box, [box] {
    const QSignalBlocker blocker(box);
    for (int index = 0; index < box->count(); ++index) {
      const QByteArray itemSource = box->itemData(index, kSourceRole).toByteArray();
      if (itemSource.isEmpty()) {
        continue;
      }
      QString text = translated(itemSource);
      const QVariant argument = box->itemData(index, kArgumentRole);
      if (argument.isValid()) {
        text = text.arg(argument.toString());
      }
      box->setItemText(index, text);
    }
  });
}

inline void addFormattedChoice(QComboBox* box, const char* source, const QString& argument,
                               const QVariant& value) {
  addChoice(box, source, value);
  const int index = box->count() - 1;
  box->setItemData(index, argument, kArgumentRole);
  box->setItemText(index, translated(QByteArray(source)).arg(argument));
}

// The seven entity model roles, each with its value.
inline void addModelRoleChoices(QComboBox* box) {
  static constexpr const char* kRoles[7] = {
      QT_TRANSLATE_NOOP("LiveUiText", "[Unspecified]"),
      QT_TRANSLATE_NOOP("LiveUiText", "Existing Asset"),
      QT_TRANSLATE_NOOP("LiveUiText", "Planned Asset"),
      QT_TRANSLATE_NOOP("LiveUiText", "Virtual / Model-Only"),
      QT_TRANSLATE_NOOP("LiveUiText", "Boundary Condition"),
      QT_TRANSLATE_NOOP("LiveUiText", "Temporary / Testing"),
      QT_TRANSLATE_NOOP("LiveUiText", "Retired Asset"),
  };
  for (int role = 0; role < 7; ++role) {
    addChoice(box, kRoles[role], role);
  }
}

}  // namespace velto::app::EntityInspectorText
