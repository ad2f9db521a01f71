#include <velto/app/widgets/unit_aware_view.h>

#include <QEvent>

namespace velto::app {

UnitAwareView::UnitAwareView(QWidget* widget, velto::units::UnitPresentationContext& context,
                             std::function<void()> refresh)
    : QObject(widget), widget_(widget), context_(&context), refresh_(std::move(refresh)) {
  if (widget != nullptr) {
    widget->installEventFilter(this);
  }
  context.subscribe(this, [this](std::uint64_t) { catchUp(); });
  catchUp();
}

UnitAwareView::~UnitAwareView() = default;

bool UnitAwareView::eventFilter(QObject* watched, QEvent* event) {
  if (!widget_.isNull() && watched == widget_.data() && event->type() == QEvent::Show) {
    catchUp();
  }
  return QObject::eventFilter(watched, event);
}

void UnitAwareView::catchUp() {
  if (widget_.isNull() || !widget_->isVisible() || refreshing_ || !refresh_) {
    return;
  }
  const std::uint64_t revision = context_->revision;
  if (revision == lastRevision_) {
    return;
  }
  // A nested trigger (the refresh changing the units or showing the widget) is skipped; the
  // revision read before the call lets the next trigger catch a change made meanwhile.
  refreshing_ = true;
  refresh_();
  refreshing_ = false;
  lastRevision_ = revision;
}

}  // namespace velto::app
