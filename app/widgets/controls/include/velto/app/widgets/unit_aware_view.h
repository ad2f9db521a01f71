#pragma once

// Ties a widget to a unit presentation context: the widget's refresh runs again after every
// change of the display units, but only while the widget is visible; a widget that was hidden
// during changes catches up once when it is shown. Lives as a Qt child of the widget.

#include <velto/units/unit_presentation_context.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace velto::app {

class UnitAwareView : public QObject {
public:
  // `context` must outlive the widget.
  UnitAwareView(QWidget* widget, velto::units::UnitPresentationContext& context,
                std::function<void()> refresh);
  ~UnitAwareView() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void catchUp();

  QPointer<QWidget> widget_;
  velto::units::UnitPresentationContext* context_;
  std::function<void()> refresh_;
  std::uint64_t lastRevision_ = 0;
  bool refreshing_ = false;
};

}  // namespace velto::app
