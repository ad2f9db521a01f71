#pragma once

// Building blocks of the validations: field paths that are turned into text only when an issue
// (or a recorded reference) needs them, and the collector with the rule kinds and their messages.

#include <velto/model/hydraulic_entity_types.h>
#include <velto/model/model_validation_report.h>
#include <velto/model/network_hydraulic.h>
#include <velto/model/value_rule_table.h>

#include <QString>
#include <QUuid>

#include <optional>

namespace velto::model {

// A dotted path as a chain of parts on the stack: a root (a word such as "network", or an entity's
// kind word with its UUID), then fields and list items. A part refers to its parent, which must
// outlive it; building one costs nothing until text() is asked for.
class ValidationPath {
public:
  static ValidationPath word(const char* word) { return ValidationPath(nullptr, word, nullptr, -1); }
  static ValidationPath entity(const char* kind, const QUuid& uuid) {
    return ValidationPath(nullptr, kind, &uuid, -1);
  }

  ValidationPath field(const char* key) const { return ValidationPath(this, key, nullptr, -1); }
  ValidationPath item(const char* key, qsizetype index) const {
    return ValidationPath(this, key, nullptr, index);
  }

  QString text() const;

private:
  ValidationPath(const ValidationPath* parent, const char* key, const QUuid* uuid, qsizetype index)
      : parent_(parent), key_(key), uuid_(uuid), index_(index) {}

  void appendTo(QString& out) const;

  const ValidationPath* parent_;
  const char* key_;
  const QUuid* uuid_;
  qsizetype index_;
};

template <class T>
ValidationPath entityPath(const T& record) {
  return ValidationPath::entity(HydraulicEntityType<T>::kindWord, record.uuid);
}

// Appends issues to one report; each rule adds at most one issue for one value.
class Rules {
public:
  explicit Rules(ModelValidationReport& report) : report_(report) {}

  void issue(const ValidationPath& path, const QString& message);

  void finite(const ValidationPath& path, double value);
  void positive(const ValidationPath& path, double value);
  void atLeast(const ValidationPath& path, double value, double minimum);
  void between(const ValidationPath& path, double value, double minimum, double maximum);
  void integerAtLeast(const ValidationPath& path, qint64 value, qint64 minimum);
  void percentage(const ValidationPath& path, double value);
  void timeOfDay(const ValidationPath& path, quint64 seconds);
  void premiseTimeOfDay(const ValidationPath& path, quint64 seconds);
  void wallReactionOrder(const ValidationPath& path, double order);
  void timeStep(const ValidationPath& path, quint64 seconds);
  void precision(const ValidationPath& path, std::optional<qint32> precision);
  void currencyCode(const ValidationPath& path, const QString& code);

  // A value by the store's rule of its row in the value rule table.
  void byRule(const ValidationPath& path, double value, const ValueRule& rule);
  void byRule(const ValidationPath& path, const std::optional<double>& value, const ValueRule& rule) {
    if (value) {
      byRule(path, *value, rule);
    }
  }

  // An absent optional value is never checked.
  template <class Rule, class... Bounds>
  void present(Rule rule, const ValidationPath& path, const std::optional<double>& value, Bounds... bounds) {
    if (value) {
      (this->*rule)(path, *value, bounds...);
    }
  }

private:
  ModelValidationReport& report_;
};

}  // namespace velto::model
