#pragma once

// A spin box that edits one model value through a NumericPropertyBinding instead of
// holding a value of its own. The first change of the text begins an edit; Return,
// Enter, focus loss and every step commit; Escape cancels. While an edit is open the
// typed text stays on screen through refreshes, focus changes, hiding and showing;
// otherwise the box shows the model value under the last presentation it was given.

#include <velto/app/widgets/numeric_property_binding.h>

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QString>
#include <QValidator>

#include <cmath>
#include <optional>

namespace velto::app {

template <typename SpinBoxBase>
class NumericSpinBox : public SpinBoxBase {
public:
  NumericSpinBox(NumericPropertyBinding& binding, QWidget* parent) : SpinBoxBase(parent), binding_(binding) {
    this->setKeyboardTracking(false);
    QObject::connect(this->lineEdit(), &QLineEdit::textEdited, this,
                     [this](const QString& text) { onTextEdited(text); });
    QObject::connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
      if (baseEventDepth_ == 0 && this->isVisible()) {
        commitEdit();
      }
    });
  }
  ~NumericSpinBox() override = default;

  NumericSpinBox(const NumericSpinBox&) = delete;
  NumericSpinBox& operator=(const NumericSpinBox&) = delete;

  // Stores the presentation and, when no edit is open, applies it and shows the model
  // value. False for an invalid presentation (nothing changes) or a model value that
  // cannot be shown (the box is disabled).
  bool refresh(const NumericEditorPresentation& presentation) {
    if (!presentation.isValid()) {
      return false;
    }
    presentation_ = presentation;
    if (binding_.state != NumericEditState::Idle) {
      return true;
    }
    std::optional<double> display;
    if (const std::optional<double> model = binding_.getter(); model && std::isfinite(*model)) {
      display = binding_.toDisplay(*model, presentation.unitKey);
    }
    const bool showable = display && std::isfinite(*display);
    const QSignalBlocker spinBlocker(this);
    const QSignalBlocker editBlocker(this->lineEdit());
    this->setEnabled(showable);
    if (!showable) {
      return false;
    }
    if (presentation.locale) {
      this->setLocale(*presentation.locale);
    }
    this->setDecimals(presentation.decimals);
    this->setRange(presentation.minimum, presentation.maximum);
    this->setSingleStep(presentation.singleStep);
    this->setValue(*display);
    this->setGroupSeparatorShown(presentation.groupSeparatorShown);
    this->setSuffix(presentation.suffix);
    shownValue_ = this->value();
    appliedUnitKey_ = presentation.unitKey;
    return true;
  }

  void commitEdit() {
    binding_.commit();
    if (binding_.state == NumericEditState::Idle) {
      pendingText_.reset();
      if (!this->isReadOnly()) {
        refresh(presentation_);
      }
    }
  }

  void cancelEdit() {
    binding_.clearEdit();
    pendingText_.reset();
    if (!this->isReadOnly()) {
      refresh(presentation_);
    }
  }

  void restorePendingText() {
    if (!pendingText_ || binding_.state == NumericEditState::Idle ||
        this->lineEdit()->text() == *pendingText_) {
      return;
    }
    const QSignalBlocker spinBlocker(this);
    const QSignalBlocker editBlocker(this->lineEdit());
    this->lineEdit()->setText(*pendingText_);
  }

  const NumericEditorPresentation& presentation() const { return presentation_; }
  const QByteArray& appliedUnitKey() const { return appliedUnitKey_; }
  double shownValue() const { return shownValue_; }
  const std::optional<QString>& pendingText() const { return pendingText_; }
  // Forgets the typed text; used by owners that end the binding's edit themselves.
  void dropPendingText() { pendingText_.reset(); }

  // Effective only once installed as the line edit's event filter; nothing here installs it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != this->lineEdit()) {
      return SpinBoxBase::eventFilter(watched, event);
    }
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
          key == Qt::Key_Escape ? cancelEdit() : commitEdit();
          event->accept();
          return true;
        }
        break;
      }
      case QEvent::FocusOut:
      case QEvent::Show:
      case QEvent::Hide: {
        const std::optional<QString> kept = pendingText_;
        const bool result = QObject::eventFilter(watched, event);
        keepPendingTextAfter(kept);
        return result;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide: {
        const std::optional<QString> kept = pendingText_;
        ++baseEventDepth_;
        const bool result = QAbstractSpinBox::event(event);
        --baseEventDepth_;
        keepPendingTextAfter(kept);
        return result;
      }
      case QEvent::FocusOut: {
        const bool result = QAbstractSpinBox::event(event);
        restorePendingText();
        return result;
      }
      default:
        return SpinBoxBase::event(event);
    }
  }

  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Escape:
        cancelEdit();
        event->accept();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        commitEdit();
        event->accept();
        return;
      default:
        QAbstractSpinBox::keyPressEvent(event);
    }
  }

  void focusOutEvent(QFocusEvent* event) override {
    const QString kept = pendingText_ ? *pendingText_ : this->lineEdit()->text();
    {
      // The base class reformats the text and would report editingFinished; the
      // commit below is the only one.
      const QSignalBlocker spinBlocker(this);
      const QSignalBlocker editBlocker(this->lineEdit());
      QAbstractSpinBox::focusOutEvent(event);
      if (binding_.state != NumericEditState::Idle) {
        this->lineEdit()->setText(kept);
      }
    }
    commitEdit();
  }

  void stepBy(int steps) override {
    if (steps == 0 || this->isReadOnly()) {
      return;
    }
    if (binding_.state == NumericEditState::Committing ||
        (binding_.state == NumericEditState::Edited && !binding_.pendingModelValue)) {
      return;
    }
    if (binding_.state == NumericEditState::Idle) {
      // From idle the step starts at the model value, not at what the widget clamped.
      const std::optional<double> model = binding_.getter();
      if (!model || !std::isfinite(*model)) {
        return;
      }
      const std::optional<double> display = binding_.toDisplay(*model, appliedUnitKey_);
      if (!display || !std::isfinite(*display) || *display < presentation_.minimum ||
          *display > presentation_.maximum) {
        return;
      }
      if (!binding_.beginEdit(appliedUnitKey_, *display)) {
        return;
      }
      const double stepped = *display + steps * presentation_.singleStep;
      if (!std::isfinite(stepped)) {
        binding_.clearEdit();
        return;
      }
      binding_.userEdited(std::clamp(stepped, presentation_.minimum, presentation_.maximum));
      commitEdit();
      return;
    }
    SpinBoxBase::stepBy(steps);
    binding_.userEdited(this->value());
    commitEdit();
  }

  NumericPropertyBinding& binding_;

private:
  void onTextEdited(const QString& text) {
    if (binding_.state == NumericEditState::Idle && !binding_.beginEdit(appliedUnitKey_, shownValue_)) {
      return;
    }
    if (binding_.state == NumericEditState::Committing) {
      return;
    }
    pendingText_ = text;
    QString candidate = text;
    int position = static_cast<int>(candidate.size());
    if (this->validate(candidate, position) == QValidator::Acceptable) {
      binding_.userEdited(this->valueFromText(candidate));
    } else {
      binding_.userEdited(std::nan(""));
    }
  }

  void keepPendingTextAfter(const std::optional<QString>& kept) {
    if (kept) {
      if (binding_.state == NumericEditState::Idle) {
        return;
      }
      pendingText_ = kept;
    }
    restorePendingText();
  }

  std::optional<QString> pendingText_;
  int baseEventDepth_ = 0;
  NumericEditorPresentation presentation_;
  QByteArray appliedUnitKey_;
  double shownValue_ = 0.0;
};

// Writes numbers without trailing zeros; the base of the unit-aware spin boxes.
class NumericDoubleSpinBox : public NumericSpinBox<QDoubleSpinBox> {
public:
  using NumericSpinBox<QDoubleSpinBox>::NumericSpinBox;
  ~NumericDoubleSpinBox() override = default;

  QString textFromValue(double value) const override {
    QString text = QDoubleSpinBox::textFromValue(value);
    const QString point = locale().decimalPoint();
    const qsizetype pointAt = text.indexOf(point);
    if (pointAt < 0) {
      return text;
    }
    qsizetype end = text.size();
    while (end > pointAt + point.size() && text.at(end - 1) == locale().zeroDigit().front()) {
      --end;
    }
    if (end == pointAt + point.size()) {
      end = pointAt;
    }
    text.truncate(end);
    return text;
  }
};

}  // namespace velto::app
