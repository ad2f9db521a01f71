/*
 * Checks when UnitAwareView runs the refresh callback it is given: at once if the widget is
 * visible, once on the next show if units changed while it was hidden, and not after the widget is
 * destroyed. The tests raise the context's revision, call its listeners and count the refreshes.
 */
#include <velto/app/widgets/unit_aware_view.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A units change as the profile manager makes it: a new revision, then the listeners.
void changeUnits(velto::units::UnitPresentationContext& context) {
  ++context.revision;
  context.callListeners();
}

struct Fixture {
  // Declared before the widget, so it is destroyed after it and the view can still remove its
  // listener.
  velto::units::UnitPresentationContext context;
  std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
  int refreshes = 0;
  velto::app::UnitAwareView* view = nullptr;

  explicit Fixture(bool visible, std::uint64_t revision = 0) {
    context.revision = revision;
    if (visible) {
      // Shown before the view exists, so this show cannot trigger a refresh.
      widget->show();
    }
    view = new velto::app::UnitAwareView(widget.get(), context, [this] { ++refreshes; });
  }
};

TEST(UnitAwareView, RefreshesAtOnceWhileVisibleAndNotAgainWhenShown) {
  Fixture f(true);
  EXPECT_EQ(f.refreshes, 0);  // revision 0: nothing changed yet
  changeUnits(f.context);
  EXPECT_EQ(f.refreshes, 1);
  f.widget->hide();
  f.widget->show();
  EXPECT_EQ(f.refreshes, 1);
}

TEST(UnitAwareView, HiddenWidgetCatchesUpOnceWhenShown) {
  Fixture f(false);
  changeUnits(f.context);
  changeUnits(f.context);
  EXPECT_EQ(f.refreshes, 0);
  f.widget->show();
  EXPECT_EQ(f.refreshes, 1);
}

TEST(UnitAwareView, ABuiltViewCatchesUpWithAnEarlierRevision) {
  Fixture f(true, 3);
  EXPECT_EQ(f.refreshes, 1);
}

TEST(UnitAwareView, NothingIsCalledAfterTheWidgetIsDestroyed) {
  Fixture f(true);
  f.widget.reset();
  changeUnits(f.context);
  EXPECT_EQ(f.refreshes, 0);
  EXPECT_TRUE(f.context.listeners.isEmpty());
}

TEST(UnitAwareView, ARefreshThatChangesTheUnitsDoesNotRecurse) {
  velto::units::UnitPresentationContext context;
  context.revision = 0;
  QWidget widget;
  widget.show();
  int refreshes = 0;
  new velto::app::UnitAwareView(&widget, context, [&] {
    ++refreshes;
    changeUnits(context);
  });
  changeUnits(context);
  // Two changes, revision 0 to 2, but the inner listener call arrives during the refresh and
  // starts no second one.
  EXPECT_EQ(refreshes, 1);
  // The change made inside the refresh is caught by the next trigger.
  widget.hide();
  widget.show();
  EXPECT_EQ(refreshes, 2);
}

}  // namespace
