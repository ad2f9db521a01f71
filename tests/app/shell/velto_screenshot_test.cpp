// The real program on an X server: it starts without options, shows its main window titled
// "VELTO Controller [Standalone]" at no less than 1222×700 with the tool bar drawn, and closing
// the window ends it with 0. Needs an X server (xvfb-run); skipped without one.

#include <QByteArray>
#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Last: Xlib's macros (None, Bool, Status...) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

const char* const kTitle = "VELTO Controller [Standalone]";

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

QByteArray windowTitle(Display* display, Window window) {
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  QByteArray title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    title = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(count));
  }
  if (data != nullptr) {
    XFree(data);
  }
  return title;
}

// The process that owns a window, as its toolkit states it; 0 when unknown.
long windowProcess(Display* display, Window window) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && count == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data != nullptr) {
    XFree(data);
  }
  return pid;
}

// The first viewable window below the root with the main window's title that belongs to the
// program (other tests on the same X server may show windows with the same title).
std::optional<Window> findMainWindow(Display* display, Window parent, long pid) {
  Window root = 0;
  Window parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0) {
    return std::nullopt;
  }
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (windowTitle(display, children[i]) == kTitle && windowProcess(display, children[i]) == pid &&
        XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable) {
      found = children[i];
    } else {
      found = findMainWindow(display, children[i], pid);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

void askToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

QImage captureScreen(const QString& path) {
  QProcess import;
  import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
  if (!import.waitForFinished(30000) || import.exitCode() != 0) {
    return {};
  }
  return QImage(path);
}

}  // namespace

TEST(VeltoProgram, ShowsItsWindowWithTheToolBarAndExitsCleanlyOnClose) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    GTEST_SKIP() << "no X server (run under xvfb-run)";
  }
  DisplayHandle display(XOpenDisplay(nullptr));
  ASSERT_NE(display, nullptr);

  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // See the walk test: the X keyboard library trips the sanitizer's strict string checks.
  QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
  sanitizer.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
  environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
  QProcess velto;
  velto.setProcessEnvironment(environment);
  velto.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  velto.start(QStringLiteral(VELTO_EXECUTABLE), {});
  ASSERT_TRUE(velto.waitForStarted(30000));
  // Whatever fails below, the program does not outlive the test.
  const auto ender = qScopeGuard([&velto] {
    if (velto.state() != QProcess::NotRunning) {
      velto.kill();
      velto.waitForFinished(30000);
    }
  });

  std::optional<Window> window;
  QDeadlineTimer deadline(60000);
  while (!window && !deadline.hasExpired() && velto.state() == QProcess::Running) {
    QThread::msleep(100);
    window =
        findMainWindow(display.get(), DefaultRootWindow(display.get()), static_cast<long>(velto.processId()));
  }
  ASSERT_TRUE(window.has_value()) << "no window titled " << kTitle;
  XWindowAttributes attributes;
  ASSERT_NE(XGetWindowAttributes(display.get(), *window, &attributes), 0);
  EXPECT_GE(attributes.width, 1222);
  EXPECT_GE(attributes.height, 700);
  int x = 0;
  int y = 0;
  Window unused = 0;
  XTranslateCoordinates(display.get(), *window, DefaultRootWindow(display.get()), 0, 0, &x, &y, &unused);

  // The tool bar's band (62 pixels at the top) is drawn: many colours, and the run button's
  // green among them. Painting may lag the mapping, so the capture is retried for a while.
  const QString shot = home.filePath(QStringLiteral("screen.png"));
  bool drawn = false;
  int colours = 0;
  QDeadlineTimer paintDeadline(60000);
  while (!drawn && !paintDeadline.hasExpired()) {
    QThread::msleep(300);
    XRaiseWindow(display.get(), *window);  // other tests' windows may share the screen
    XSync(display.get(), False);
    const QImage image = captureScreen(shot);
    if (image.isNull()) {
      continue;
    }
    QSet<QRgb> seen;
    bool green = false;
    for (int row = y + 4; row < y + 58 && row < image.height(); ++row) {
      for (int column = x; column < x + attributes.width && column < image.width(); ++column) {
        const QColor pixel = image.pixelColor(column, row);
        seen.insert(pixel.rgb());
        green = green || (pixel.green() > 100 && pixel.green() > pixel.red() + 50 &&
                          pixel.green() > pixel.blue() + 50);
      }
    }
    colours = static_cast<int>(seen.size());
    drawn = colours > 20 && green;
  }
  EXPECT_TRUE(drawn) << colours << " colours in the tool bar band";

  askToClose(display.get(), *window);
  ASSERT_TRUE(velto.waitForFinished(60000));
  EXPECT_EQ(velto.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(velto.exitCode(), 0);
}
