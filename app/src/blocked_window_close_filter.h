#pragma once

// The window system's request to close a window that a modal dialog blocks: Qt drops it, so the
// user's close would wait for the dialog to go. While `wanted` holds, the filter lets the request
// through to the window's own close, as when nothing blocks it. X11 only; elsewhere it does nothing.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace velto::app {

class BlockedWindowCloseFilter : public QAbstractNativeEventFilter {
public:
  // Installs itself on the application; removed again when destroyed.
  BlockedWindowCloseFilter(QWidget* window, std::function<bool()> wanted);
  ~BlockedWindowCloseFilter() override;
  BlockedWindowCloseFilter(const BlockedWindowCloseFilter&) = delete;
  BlockedWindowCloseFilter& operator=(const BlockedWindowCloseFilter&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  QPointer<QWidget> window;
  std::function<bool()> wanted;
  std::uint32_t protocolsAtom = 0;
  std::uint32_t deleteWindowAtom = 0;
};

}  // namespace velto::app
