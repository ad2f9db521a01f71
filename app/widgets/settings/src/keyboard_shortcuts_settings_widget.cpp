/*
 * Builds the settings page on which shortcuts and hold modifiers are edited, one tree row for
 * each, grouped under headings. The shortcut registry holds the values and the page keeps no copy:
 * an edit is previewed while it changes, handed to the registry when it is finished, and put back
 * if the registry refuses it. Signals from the registry update the editors and the search filter,
 * so changes made elsewhere appear too. While an editor has the focus, the registry is told that
 * keys are being captured. Row texts are set in one place, which also serves language changes.
 */
#include <velto/app/keyboard_shortcuts_settings_widget.h>

#include <velto/app/live_ui_text.h>
#include <velto/config/gui_config_store.h>

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velto::app {

namespace {

// The numbers follow the order of the header labels, and the loop that sizes the columns runs from
// editorColumn to resetColumn, so they have to stay consecutive and agree with the column count.
constexpr int actionColumn = 0;
constexpr int editorColumn = 1;
constexpr int scopeColumn = 2;
constexpr int defaultColumn = 3;
constexpr int resetColumn = 4;

// Looks the text up in the "GuiShortcuts" context; without a translation Qt returns the text
// itself, so the registry's own wording is the fallback.
QString translatedShortcutName(const QString& text) {
  return QCoreApplication::translate("GuiShortcuts", text.toUtf8().constData());
}

// Lets the editor tell a modifier pressed on the way to a combination from the key that completes
// it.
bool isModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt ||
         key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// The toolkit's key sequence editor (Qt 6.4) records up to four combinations,
// reports them only after a pause, and lets Tab with the Windows key move the
// focus away. A shortcut here is one combination: this editor takes Tab like
// any other key, reports a combination as soon as it is complete and ends the
// editing there, and also ends it when the user clears the field.
class ShortcutSequenceEdit final : public QKeySequenceEdit {
public:
  ShortcutSequenceEdit(const QKeySequence& sequence, QWidget* parent) : QKeySequenceEdit(sequence, parent) {
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& current) {
      // An empty value also occurs while the program sets the field or a new recording starts; the
      // flag keeps those from being taken as the user clearing it.
      if (current.isEmpty() && !internalChange_) {
        // Queued, so that the preview of the cleared field comes first.
        QMetaObject::invokeMethod(this, &QKeySequenceEdit::editingFinished, Qt::QueuedConnection);
      }
    });
    showWindowsKeyName();
  }

  // Shows a value without it counting as an edit by the user.
  void showSequence(const QKeySequence& sequence) {
    // The flag holds back only the end of editing. A changed value still emits keySequenceChanged,
    // so the page's preview runs and writes its status text before this returns.
    internalChange_ = true;
    setKeySequence(sequence);
    internalChange_ = false;
    showWindowsKeyName();
  }

protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // QWidget uses Tab and Backtab to move the focus before keyPressEvent would see them, so
      // both are handed over here and reported as handled.
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        keyPressEvent(key);
        return true;
      }
    }
    return QKeySequenceEdit::event(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    internalChange_ = true;  // a new recording first empties the field
    QKeySequenceEdit::keyPressEvent(event);
    internalChange_ = false;
    showWindowsKeyName();
    // With only modifiers down there is nothing to store yet, so the recording goes on until
    // another key arrives.
    if (isModifierKey(event->key()) || keySequence().isEmpty()) {
      return;
    }
    // The base class may have recorded more than one combination; the first is the one that
    // counts.
    const QKeySequence combination(keySequence()[0]);
    showSequence(combination);  // also stops the recording
    // The base class would report the recording only after its pause, which has just been cut
    // short, so both signals are sent here. Their order matters: the first makes the page show the
    // preview, the second stores the value and replaces that text with the result.
    emit keySequenceChanged(combination);
    emit editingFinished();
  }

private:
  // The toolkit writes the Windows key "Meta" in its field; everywhere else the page and the
  // stored settings write "Win", so the field does too.
  void showWindowsKeyName() {
    if (auto* field = findChild<QLineEdit*>()) {
      // While no sequence is held, the field keeps its present text, since it may be showing
      // modifiers that are still pressed or a hint.
      const QString shown = keySequence().isEmpty() ? field->text() : guiShortcutDisplayText(keySequence());
      if (field->text() != shown) {
        field->setText(shown);
      }
    }
  }

  // True while the program or a starting recording changes the sequence, false when a change comes
  // from the user clearing the field.
  bool internalChange_ = false;
};

// Read-only text that wraps between words and, where a word such as a folder path is wider than
// the page, inside it, so that all of it stays in view; it can be selected and copied as it is.
class WrappedPlainText final : public QPlainTextEdit {
public:
  explicit WrappedPlainText(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setFocusPolicy(Qt::ClickFocus);  // selected with the mouse; the keyboard passes it by
    setFrameShape(QFrame::NoFrame);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The widget is made as high as its text, so scroll bars are not needed and would take width
    // from the lines.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The text area takes the window's background colour so that it looks like a label on the
    // page.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);
    document()->setDocumentMargin(0);
    // A new text, for example after a language change, alters the number of lines without resizing
    // the widget, so the height has to follow this signal as well.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &WrappedPlainText::fitHeight);
  }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently and so changes the number of lines.
    fitHeight();
  }

private:
  // The plain text layout counts its size in lines.
  void fitHeight() {
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
      // A paragraph counts with its wrapped lines, and with at least one when it is empty or not
      // laid out yet. Two paragraphs of 3 and 1 lines at a line spacing of 16 give 4 * 16 + 0 + 4
      // = 68 pixels, the frame being 0 wide.
      lines += std::max(1, block.layout() != nullptr ? block.layout()->lineCount() : 1);
    }
    const int height = lines * fontMetrics().lineSpacing() + 2 * frameWidth() + 4;
    // Setting the height causes another resize event, which calls this method again; the
    // comparison ends that cycle once the height fits.
    if (height != this->height()) {
      setFixedHeight(height);
    }
  }
};

// The cast is unchecked and holds because addShortcutRow, which fills shortcutEditors, creates
// each editor as a ShortcutSequenceEdit. The class has no Q_OBJECT macro, so qobject_cast cannot
// be used for it.
ShortcutSequenceEdit* sequenceEdit(QKeySequenceEdit* editor) {
  return static_cast<ShortcutSequenceEdit*>(editor);
}

}  // namespace

KeyboardShortcutsSettingsWidget::KeyboardShortcutsSettingsWidget(QWidget* parent) : QWidget(parent) {
  // The widgets have to exist before the registry is connected, because the handlers below use the
  // editors, the tree and the filter field.
  buildShortcutSettings();
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  connect(registry, &GuiShortcutRegistry::shortcutChanged, this, [this](GuiShortcutId id) {
    refreshShortcutEditor(id);
    // The search also looks at the current key text, so a changed shortcut can make its row appear
    // or disappear.
    refreshShortcutFilter();
  });
  connect(registry, &GuiShortcutRegistry::holdModifierChanged, this, [this](GuiHoldModifierId id) {
    refreshHoldModifierEditor(id);
    refreshShortcutFilter();
  });
  connect(registry, &GuiShortcutRegistry::shortcutsReset, this, [this] {
    showStatus(QCoreApplication::translate("LiveUiText",
                                           "All keyboard shortcuts were reset to their advertised defaults."),
               false);
  });
}

KeyboardShortcutsSettingsWidget::~KeyboardShortcutsSettingsWidget() {
  // The child widgets outlive this destructor body; their last signals (an
  // editor losing the focus reports the end of editing) must not reach the
  // page any more. An editor that still has the focus must not leave the
  // capture flag set.
  for (QObject* child : findChildren<QObject*>()) {
    child->disconnect(this);
  }
  for (QKeySequenceEdit* editor : std::as_const(shortcutEditors)) {
    editor->removeEventFilter(this);
    // With the filter removed, the loss of focus that follows no longer reaches eventFilter, so
    // the flag is cleared here for the editor that holds the focus.
    if (editor->hasFocus()) {
      guiShortcutRegistry()->setShortcutCaptureActive(false);
    }
  }
}

void KeyboardShortcutsSettingsWidget::buildShortcutSettings() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(12);

  auto* title = LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Keyboard Shortcuts"), this);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() + 4);
  titleFont.setWeight(QFont::Bold);
  title->setFont(titleFont);
  layout->addWidget(title);

  auto* description = new WrappedPlainText(this);
  description->setObjectName(QStringLiteral("shortcutsDescription"));
  LiveUiText::bind(description, [description] {
    description->setPlainText(
        QCoreApplication::translate(
            "LiveUiText", "Change application shortcuts here. Changes apply immediately and are saved to %1.")
            .arg(guiConfigStoreLocation()));
  });
  layout->addWidget(description);

  auto* searchRow = new QHBoxLayout();
  filterEdit = new QLineEdit(this);
  filterEdit->setObjectName(QStringLiteral("filterEdit"));
  filterEdit->setClearButtonEnabled(true);
  LiveUiText::bind(filterEdit, [this] {
    filterEdit->setPlaceholderText(
        QCoreApplication::translate("LiveUiText", "Search commands or shortcuts…"));
  });
  searchRow->addWidget(filterEdit, 1);
  resetAllButton =
      LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Reset All to Defaults"), this);
  resetAllButton->setObjectName(QStringLiteral("resetAllButton"));
  searchRow->addWidget(resetAllButton);
  layout->addLayout(searchRow);

  statusLabel = new QLabel(this);
  statusLabel->setObjectName(QStringLiteral("statusLabel"));
  statusLabel->setWordWrap(true);
  // Reserves the height of one line, so the tree below does not jump when the first message
  // appears.
  statusLabel->setMinimumHeight(QFontMetrics(statusLabel->font()).height() + 6);
  layout->addWidget(statusLabel);

  shortcutTree = new QTreeWidget(this);
  shortcutTree->setObjectName(QStringLiteral("shortcutTree"));
  shortcutTree->setColumnCount(5);
  LiveUiText::bind(shortcutTree, [this] {
    shortcutTree->setHeaderLabels({QCoreApplication::translate("LiveUiText", "Action"),
                                   QCoreApplication::translate("LiveUiText", "Shortcut"),
                                   QCoreApplication::translate("LiveUiText", "Scope"),
                                   QCoreApplication::translate("LiveUiText", "Default"), QString()});
  });
  shortcutTree->setRootIsDecorated(true);
  shortcutTree->setAlternatingRowColors(true);
  shortcutTree->setUniformRowHeights(false);
  shortcutTree->setSelectionMode(QAbstractItemView::SingleSelection);
  shortcutTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The action column takes the width left over by the others, which are sized to their contents.
  shortcutTree->header()->setSectionResizeMode(actionColumn, QHeaderView::Stretch);
  for (int column = editorColumn; column <= resetColumn; ++column) {
    shortcutTree->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  layout->addWidget(shortcutTree, 1);

  GuiShortcutRegistry* registry = guiShortcutRegistry();
  // Maps the untranslated group name to its heading and is needed only while the rows are built.
  // Shortcuts and hold modifiers with the same group name end up under the same heading.
  QHash<QString, QTreeWidgetItem*> headings;
  for (const GuiShortcutDefinition& definition : registry->definitions()) {
    addShortcutRow(definition, headings);
  }
  for (const GuiHoldModifierDefinition& definition : registry->holdModifierDefinitions()) {
    addHoldModifierRow(definition, headings);
  }
  if (!registry->holdModifierDefinitions().isEmpty()) {
    if (QTreeWidgetItem* heading = headings.value(registry->holdModifierDefinitions().first().group)) {
      // Adds a row for a gesture that cannot be changed, under the heading of the first hold
      // modifier. It has no editor and cannot be selected; the role marks it so that
      // retranslateRows can fill in its texts and the filter can recognise it.
      auto* fixed = new QTreeWidgetItem(heading);
      fixed->setData(actionColumn, FixedGestureRole, true);
      fixed->setFlags(fixed->flags() & ~Qt::ItemIsSelectable);
    }
  }

  // Bound after all rows exist, because the function goes through them, and after filterEdit was
  // created, because it ends by running the filter.
  LiveUiText::bind(shortcutTree, [this] { retranslateRows(); });
  shortcutTree->expandAll();

  connect(filterEdit, &QLineEdit::textChanged, this, [this] { refreshShortcutFilter(); });
  connect(resetAllButton, &QPushButton::clicked, this, [this] { resetAll(); });
}

QTreeWidgetItem* KeyboardShortcutsSettingsWidget::groupHeading(const QString& group,
                                                               QHash<QString, QTreeWidgetItem*>& headings) {
  // The lookup uses the name as the registry gives it, so translating the visible heading later
  // does not disturb it.
  if (QTreeWidgetItem* existing = headings.value(group)) {
    return existing;
  }
  auto* heading = new QTreeWidgetItem(shortcutTree, QStringList{group});
  QFont font = heading->font(actionColumn);
  font.setWeight(QFont::Bold);
  heading->setFont(actionColumn, font);
  // Spanning works only for an item that already belongs to a tree, which is the case here because
  // the constructor was given one.
  heading->setFirstColumnSpanned(true);
  headings.insert(group, heading);
  return heading;
}

QPushButton* KeyboardShortcutsSettingsWidget::resetButton(const QString& defaultText) {
  auto* button = LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Reset"), shortcutTree);
  // The default text is captured by value, so the tooltip can be put together again in another
  // language. The caller connects the click.
  LiveUiText::bind(button, [button, defaultText] {
    button->setToolTip(QCoreApplication::translate("LiveUiText", "Reset to %1").arg(defaultText));
  });
  return button;
}

void KeyboardShortcutsSettingsWidget::addShortcutRow(const GuiShortcutDefinition& definition,
                                                     QHash<QString, QTreeWidgetItem*>& headings) {
  const GuiShortcutId id = definition.id;
  const int key = static_cast<int>(id);
  auto* item = new QTreeWidgetItem(groupHeading(definition.group, headings));
  item->setText(defaultColumn, definition.defaultSequence);
  // The role stores the id on the row, which lets the filter get from a row to its definition; the
  // two hashes lead the other way, from an id to the row and its editor.
  item->setData(actionColumn, ShortcutIdRole, key);
  shortcutItems.insert(key, item);

  auto* editor = new ShortcutSequenceEdit(guiShortcutRegistry()->keySequence(id), shortcutTree);
  editor->setClearButtonEnabled(true);
  LiveUiText::bind(editor, [editor] {
    editor->setToolTip(QCoreApplication::translate(
        "LiveUiText", "Press a key combination. Clear the field to disable this shortcut."));
  });
  // The filter reports when this editor gains and loses the focus, which switches the registry's
  // capture mode on and off.
  editor->installEventFilter(this);
  shortcutTree->setItemWidget(item, editorColumn, editor);
  shortcutEditors.insert(key, editor);

  QPushButton* reset = resetButton(definition.defaultSequence);
  shortcutTree->setItemWidget(item, resetColumn, reset);

  // Connected after the editor received its stored value, so building the page previews and stores
  // nothing. A change only previews; the end of editing stores.
  connect(editor, &QKeySequenceEdit::keySequenceChanged, this,
          [this, id](const QKeySequence& sequence) { validateShortcutEditor(id, sequence); });
  connect(editor, &QKeySequenceEdit::editingFinished, this, [this, id] { commitShortcutEditor(id); });
  connect(reset, &QPushButton::clicked, this, [this, id] { resetShortcutRow(id); });
}

void KeyboardShortcutsSettingsWidget::addHoldModifierRow(const GuiHoldModifierDefinition& definition,
                                                         QHash<QString, QTreeWidgetItem*>& headings) {
  const GuiHoldModifierId id = definition.id;
  const int key = static_cast<int>(id);
  const QString defaultText = guiHoldModifierText(definition.defaultModifier);
  auto* item = new QTreeWidgetItem(groupHeading(definition.group, headings));
  item->setText(defaultColumn, defaultText);
  item->setData(actionColumn, HoldModifierIdRole, key);
  holdModifierItems.insert(key, item);

  auto* combo = new QComboBox(shortcutTree);
  for (const Qt::KeyboardModifier modifier : GuiShortcutRegistry::holdModifierChoices()) {
    // The modifier is kept as a number in the item data. Selecting and storing go by that number,
    // not by the text shown.
    combo->addItem(guiHoldModifierText(modifier), static_cast<int>(modifier));
  }
  LiveUiText::bind(combo, [combo] {
    combo->setToolTip(QCoreApplication::translate("LiveUiText",
                                                  "Hold this key and move the mouse (no button pressed) over "
                                                  "the 3D map. Shift is reserved for faster keyboard "
                                                  "panning."));
  });
  shortcutTree->setItemWidget(item, editorColumn, combo);
  holdModifierEditors.insert(key, combo);
  // Selects the registry's current modifier; without this the combo box would show its first
  // choice.
  refreshHoldModifierEditor(id);

  QPushButton* reset = resetButton(defaultText);
  shortcutTree->setItemWidget(item, resetColumn, reset);

  // The activated signal is sent for a choice by the user and not when the index is set in code,
  // so refreshing the combo box does not store anything.
  connect(combo, &QComboBox::activated, this, [this, id] { commitHoldModifierEditor(id); });
  connect(reset, &QPushButton::clicked, this, [this, id] { resetHoldModifierRow(id); });
}

// Writes the translated texts of all rows and headings from the registry's untranslated ones, so
// it can be run again for any language. A heading is set once for each of its rows, with the same
// group text.
void KeyboardShortcutsSettingsWidget::retranslateRows() {
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  for (const GuiHoldModifierDefinition& definition : registry->holdModifierDefinitions()) {
    QTreeWidgetItem* item = holdModifierItems.value(static_cast<int>(definition.id));
    if (item == nullptr) {
      continue;
    }
    item->setText(actionColumn, translatedShortcutName(definition.title));
    item->setText(scopeColumn, translatedShortcutName(definition.scope));
    QTreeWidgetItem* heading = item->parent();
    heading->setText(actionColumn, translatedShortcutName(definition.group));
    // The fixed gesture has no id of its own, so it is found by its role among the rows of the
    // same heading, and it borrows the scope of the hold modifier.
    for (int i = 0; i < heading->childCount(); ++i) {
      QTreeWidgetItem* fixed = heading->child(i);
      if (fixed->data(actionColumn, FixedGestureRole).toBool()) {
        fixed->setText(actionColumn,
                       QCoreApplication::translate("GuiShortcuts", "Orbit around crosshair terrain (drag)"));
        fixed->setText(editorColumn, QCoreApplication::translate("GuiShortcuts", "Middle mouse button"));
        fixed->setText(scopeColumn, translatedShortcutName(definition.scope));
        fixed->setText(defaultColumn, QCoreApplication::translate("GuiShortcuts", "Middle mouse button"));
        break;
      }
    }
  }
  for (const GuiShortcutDefinition& definition : registry->definitions()) {
    QTreeWidgetItem* item = shortcutItems.value(static_cast<int>(definition.id));
    if (item == nullptr) {
      continue;
    }
    item->setText(actionColumn, translatedShortcutName(definition.title));
    item->setText(scopeColumn, translatedShortcutName(definition.scope));
    item->parent()->setText(actionColumn, translatedShortcutName(definition.group));
  }
  // The filter searches the visible texts, which have just changed.
  refreshShortcutFilter();
}

void KeyboardShortcutsSettingsWidget::refreshShortcutEditor(GuiShortcutId id) {
  QKeySequenceEdit* editor = shortcutEditors.value(static_cast<int>(id));
  const QKeySequence current = guiShortcutRegistry()->keySequence(id);
  // When the change came from this editor, it already shows the value and is left alone; setting
  // it again would needlessly disturb the field.
  if (editor != nullptr && editor->keySequence() != current) {
    sequenceEdit(editor)->showSequence(current);
  }
}

void KeyboardShortcutsSettingsWidget::refreshHoldModifierEditor(GuiHoldModifierId id) {
  QComboBox* combo = holdModifierEditors.value(static_cast<int>(id));
  if (combo == nullptr) {
    return;
  }
  const int index = combo->findData(static_cast<int>(guiShortcutRegistry()->holdModifier(id)));
  // A modifier that is not among the choices gives -1 and leaves the selection as it is.
  if (index >= 0 && index != combo->currentIndex()) {
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
  }
}

void KeyboardShortcutsSettingsWidget::refreshShortcutFilter() {
  // An empty or blank search shows every row. Otherwise the search text must occur, regardless of
  // case, in the joined texts of a row, so "ctrl+r" finds a row whose shortcut is "Ctrl+R".
  const QString needle = filterEdit->text().trimmed().toLower();
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  for (int g = 0; g < shortcutTree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* heading = shortcutTree->topLevelItem(g);
    bool anyShown = false;
    for (int r = 0; r < heading->childCount(); ++r) {
      QTreeWidgetItem* row = heading->child(r);
      QStringList parts{row->text(actionColumn), row->text(scopeColumn), heading->text(actionColumn)};
      const QVariant holdId = row->data(actionColumn, HoldModifierIdRole);
      if (holdId.isValid()) {
        // The chosen modifier is shown by the combo box and is not part of the row's own text, so
        // it is taken from the registry.
        parts << guiHoldModifierText(registry->holdModifier(static_cast<GuiHoldModifierId>(holdId.toInt())))
              << row->text(defaultColumn);
      } else if (row->data(actionColumn, FixedGestureRole).toBool()) {
        parts << row->text(editorColumn) << row->text(defaultColumn);
      } else {
        const auto id = static_cast<GuiShortcutId>(row->data(actionColumn, ShortcutIdRole).toInt());
        const GuiShortcutDefinition* definition = registry->definition(id);
        if (definition == nullptr) {
          continue;
        }
        // The untranslated title, group and scope are searched besides the visible ones, so the
        // registry's own names find a row in any language.
        parts << definition->title << definition->group << definition->scope << registry->shortcut(id)
              << definition->defaultSequence;
      }
      const bool shown = needle.isEmpty() || parts.join(QLatin1Char(' ')).toLower().contains(needle);
      row->setHidden(!shown);
      anyShown = anyShown || shown;
    }
    // A heading stays only while at least one row under it is shown. Since its text belongs to
    // each row's search text, typing a group name shows the whole group.
    heading->setHidden(!anyShown);
  }
}

// Only writes the status line and stores nothing. It also runs when the program puts another value
// into the editor, which is why other methods write their own message after refreshing it.
void KeyboardShortcutsSettingsWidget::validateShortcutEditor(GuiShortcutId id, const QKeySequence& sequence) {
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  const QString conflict = registry->conflictDisplayName(id, sequence);
  if (!conflict.isEmpty()) {
    showStatus(
        QCoreApplication::translate("LiveUiText", "Conflict: this shortcut is already assigned to \"%1\".")
            .arg(translatedShortcutName(conflict)),
        true);
    return;
  }
  const GuiShortcutDefinition* definition = registry->definition(id);
  if (definition == nullptr) {
    return;
  }
  const QString title = translatedShortcutName(definition->title);
  // An empty sequence switches the shortcut off, which is announced in words because there is no
  // key to show.
  if (sequence.isEmpty()) {
    showStatus(QCoreApplication::translate("LiveUiText", "%1 will have no keyboard shortcut.").arg(title),
               false);
    return;
  }
  showStatus(QStringLiteral("%1 \u2192 %2").arg(title, guiShortcutDisplayText(sequence)), false);
}

void KeyboardShortcutsSettingsWidget::commitShortcutEditor(GuiShortcutId id) {
  QKeySequenceEdit* editor = shortcutEditors.value(static_cast<int>(id));
  if (editor == nullptr) {
    return;
  }
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  QString error;
  if (!registry->setShortcut(id, editor->keySequence(), &error)) {
    // Has to come before the message: putting the old value back emits keySequenceChanged, and the
    // resulting preview would otherwise overwrite the error.
    refreshShortcutEditor(id);
    showStatus(error, true);
    return;
  }
  const GuiShortcutDefinition* definition = registry->definition(id);
  if (definition == nullptr) {
    return;
  }
  const QString title = translatedShortcutName(definition->title);
  // The message quotes the text the registry now holds, not the editor's; an empty one means that
  // the shortcut was switched off.
  const QString stored = registry->shortcut(id);
  showStatus(stored.isEmpty() ? QCoreApplication::translate("LiveUiText", "%1 shortcut disabled.").arg(title)
                              : QCoreApplication::translate("LiveUiText", "%1 set to %2.").arg(title, stored),
             false);
}

void KeyboardShortcutsSettingsWidget::commitHoldModifierEditor(GuiHoldModifierId id) {
  QComboBox* combo = holdModifierEditors.value(static_cast<int>(id));
  if (combo == nullptr) {
    return;
  }
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  const auto modifier = static_cast<Qt::KeyboardModifier>(combo->currentData(Qt::UserRole).toInt());
  QString error;
  if (!registry->setHoldModifier(id, modifier, &error)) {
    // A refused choice would stay visible in the combo box, so the registry's value is selected
    // again.
    refreshHoldModifierEditor(id);
    showStatus(error, true);
    return;
  }
  if (const GuiHoldModifierDefinition* definition = registry->holdModifierDefinition(id)) {
    showStatus(QCoreApplication::translate("LiveUiText", "%1 set to %2.")
                   .arg(translatedShortcutName(definition->title), guiHoldModifierText(modifier)),
               false);
  }
}

void KeyboardShortcutsSettingsWidget::resetShortcutRow(GuiShortcutId id) {
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  QString error;
  if (!registry->resetShortcut(id, &error)) {
    // Here too the editor is refreshed before the error is shown. After a success the editor
    // follows through the registry's shortcutChanged signal, connected in the constructor.
    refreshShortcutEditor(id);
    showStatus(error, true);
    return;
  }
  if (const GuiShortcutDefinition* definition = registry->definition(id)) {
    showStatus(QCoreApplication::translate("LiveUiText", "%1 reset to %2.")
                   .arg(translatedShortcutName(definition->title), definition->defaultSequence),
               false);
  }
}

void KeyboardShortcutsSettingsWidget::resetHoldModifierRow(GuiHoldModifierId id) {
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  QString error;
  const bool reset = registry->resetHoldModifier(id, &error);
  // Refreshed for both outcomes, so the combo box shows what the registry holds before either
  // message is written.
  refreshHoldModifierEditor(id);
  if (!reset) {
    showStatus(error, true);
    return;
  }
  if (const GuiHoldModifierDefinition* definition = registry->holdModifierDefinition(id)) {
    showStatus(
        QCoreApplication::translate("LiveUiText", "%1 reset to %2.")
            .arg(translatedShortcutName(definition->title), guiHoldModifierText(definition->defaultModifier)),
        false);
  }
}

void KeyboardShortcutsSettingsWidget::resetAll() {
  const QMessageBox::StandardButton answer = QMessageBox::question(
      this, QCoreApplication::translate("LiveUiText", "Reset Keyboard Shortcuts"),
      QCoreApplication::translate("LiveUiText", "Reset all keyboard shortcuts to their advertised defaults?"),
      QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) {
    guiShortcutRegistry()->resetAllShortcuts();
  }
}

void KeyboardShortcutsSettingsWidget::focusShortcut(GuiShortcutId id) {
  // The filter is cleared first, because a row it hides could not be scrolled to or edited. This
  // happens even when the id has no row and the method then stops.
  filterEdit->clear();
  QTreeWidgetItem* item = shortcutItems.value(static_cast<int>(id));
  QKeySequenceEdit* editor = shortcutEditors.value(static_cast<int>(id));
  if (item == nullptr || editor == nullptr) {
    return;
  }
  if (item->parent() != nullptr) {
    item->parent()->setExpanded(true);
  }
  shortcutTree->setCurrentItem(item);
  shortcutTree->scrollToItem(item, QAbstractItemView::PositionAtCenter);
  // Taking the focus starts the capture mode through eventFilter, so the next key combination goes
  // to this editor.
  editor->setFocus(Qt::ShortcutFocusReason);
  if (const GuiShortcutDefinition* definition = guiShortcutRegistry()->definition(id)) {
    showStatus(QCoreApplication::translate("LiveUiText", "Editing keyboard shortcut for %1.")
                   .arg(translatedShortcutName(definition->title)),
               false);
  }
}

// Keeps the registry's capture flag equal to whether a shortcut editor has the focus. When the
// focus moves between two editors, the loss is delivered before the gain, so the flag ends up set.
// The event is only observed and goes on to the editor.
bool KeyboardShortcutsSettingsWidget::eventFilter(QObject* watched, QEvent* event) {
  if (qobject_cast<QKeySequenceEdit*>(watched) != nullptr) {
    if (event->type() == QEvent::FocusIn) {
      guiShortcutRegistry()->setShortcutCaptureActive(true);
    } else if (event->type() == QEvent::FocusOut) {
      guiShortcutRegistry()->setShortcutCaptureActive(false);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void KeyboardShortcutsSettingsWidget::showStatus(const QString& text, bool error) {
  statusLabel->setText(text);
  QPalette palette = statusLabel->palette();
  // The normal colour comes from the page, not from the label, whose palette may still hold the
  // red of an earlier error.
  QColor colour = this->palette().color(QPalette::Text);
  if (error) {
    // Light text means a dark background, so the red is chosen to stand out: white text with
    // lightness 255 gives the pale red, black text with 0 the dark one.
    colour = colour.lightness() > 128 ? QColor(255, 120, 120) : QColor(180, 20, 20);
  }
  palette.setColor(QPalette::All, QPalette::WindowText, colour);
  statusLabel->setPalette(palette);
}

}  // namespace velto::app
