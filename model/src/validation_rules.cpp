#include "validation_rules.h"

#include <velto/model/value_rules.h>

#include <algorithm>

namespace velto::model {
namespace {

// Bounds print in general format with at most six significant digits (all bounds in use are
// whole numbers: 0, 1, 100, -180 ...).
QString bound(double value) {
  return QString::number(value, 'g', 6);
}

}  // namespace

QString ModelValidationReport::summary() const {
  if (issues.isEmpty()) {
    return {};
  }
  return QStringLiteral("%1: %2").arg(issues.first().path, issues.first().message);
}

QString ValidationPath::text() const {
  QString out;
  appendTo(out);
  return out;
}

void ValidationPath::appendTo(QString& out) const {
  if (parent_ != nullptr) {
    parent_->appendTo(out);
    out += QLatin1Char('.');
  }
  out += QLatin1String(key_);
  if (uuid_ != nullptr) {
    out += QLatin1Char('[') + uuid_->toString(QUuid::WithoutBraces) + QLatin1Char(']');
  }
  if (index_ >= 0) {
    out += QLatin1Char('[') + QString::number(index_) + QLatin1Char(']');
  }
}

void Rules::byRule(const ValidationPath& path, double value, const ValueRule& rule) {
  switch (rule.kind) {
    case ValueRuleKind::Unchecked:
      return;
    case ValueRuleKind::Finite:
      return finite(path, value);
    case ValueRuleKind::AtLeast:
      return atLeast(path, value, rule.minimum);
    case ValueRuleKind::Positive:
      return positive(path, value);
    case ValueRuleKind::Between:
      return between(path, value, rule.minimum, rule.maximum);
    case ValueRuleKind::Percentage:
      return percentage(path, value);
  }
}

void Rules::issue(const ValidationPath& path, const QString& message) {
  report_.issues.append({path.text(), message});
}

void Rules::finite(const ValidationPath& path, double value) {
  if (!value_rules::finite(value)) {
    issue(path, QStringLiteral("must be a finite number"));
  }
}

void Rules::positive(const ValidationPath& path, double value) {
  if (!value_rules::positive(value)) {
    issue(path, QStringLiteral("must be a finite number > 0"));
  }
}

void Rules::atLeast(const ValidationPath& path, double value, double minimum) {
  if (!value_rules::atLeast(value, minimum)) {
    issue(path, QStringLiteral("must be a finite number >= %1").arg(bound(minimum)));
  }
}

void Rules::between(const ValidationPath& path, double value, double minimum, double maximum) {
  if (!value_rules::between(value, minimum, maximum)) {
    issue(path, QStringLiteral("must be between %1 and %2").arg(bound(minimum), bound(maximum)));
  }
}

void Rules::integerAtLeast(const ValidationPath& path, qint64 value, qint64 minimum) {
  if (value < minimum) {
    issue(path, QStringLiteral("must be an integer >= %1").arg(minimum));
  }
}

void Rules::percentage(const ValidationPath& path, double value) {
  if (!value_rules::percentage(value)) {
    issue(path, QStringLiteral("must be greater than 0 and at most %1").arg(bound(100.0)));
  }
}

void Rules::timeOfDay(const ValidationPath& path, quint64 seconds) {
  if (!value_rules::timeOfDay(seconds)) {
    issue(path, QStringLiteral("must be a time of day below 86400 s"));
  }
}

void Rules::premiseTimeOfDay(const ValidationPath& path, quint64 seconds) {
  if (!value_rules::premiseTimeOfDay(seconds)) {
    issue(path, QStringLiteral("must be a time of day of at most 86400 s (24:00)"));
  }
}

void Rules::wallReactionOrder(const ValidationPath& path, double order) {
  if (!value_rules::wallReactionOrder(order)) {
    issue(path, QStringLiteral("wall reaction order must be 0 or 1"));
  }
}

void Rules::timeStep(const ValidationPath& path, quint64 seconds) {
  if (seconds == 0) {
    issue(path, QStringLiteral("must be greater than 0 s"));
  }
}

void Rules::precision(const ValidationPath& path, std::optional<qint32> precision) {
  if (precision && (*precision < 0 || *precision > 15)) {
    issue(path, QStringLiteral("must be an integer between %1 and %2").arg(0).arg(15));
  }
}

void Rules::currencyCode(const ValidationPath& path, const QString& code) {
  const auto upperAscii = [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; };
  const bool valid =
      code.isEmpty() || (code.size() == 3 && std::all_of(code.begin(), code.end(), upperAscii));
  if (!valid) {
    issue(path, QStringLiteral("must be empty or three letters A-Z"));
  }
}

}  // namespace velto::model
