#pragma once

// The clock seam of the window's timed behaviour (the footer's display throttle, the tool bar's
// playback): production code runs on a QTimer, tests on a timer they fire themselves, so no test
// depends on the machine's speed.

#include <QObject>
#include <QTimer>

namespace velto::app {

class ShellTimer : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  ~ShellTimer() override;

  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
  virtual void setInterval(int milliseconds) = 0;
  virtual int interval() const = 0;
  virtual void setSingleShot(bool singleShot) = 0;

signals:
  void timeout();
};

class QtShellTimer : public ShellTimer {
public:
  explicit QtShellTimer(QObject* parent = nullptr);
  void start() override { timer.start(); }
  void stop() override { timer.stop(); }
  bool isActive() const override { return timer.isActive(); }
  void setInterval(int milliseconds) override { timer.setInterval(milliseconds); }
  int interval() const override { return timer.interval(); }
  void setSingleShot(bool singleShot) override { timer.setSingleShot(singleShot); }

private:
  QTimer timer;
};

// Fires only when told to: fire() behaves as the interval having elapsed.
class ManualShellTimer : public ShellTimer {
public:
  using ShellTimer::ShellTimer;
  void start() override { active = true; }
  void stop() override { active = false; }
  bool isActive() const override { return active; }
  void setInterval(int milliseconds) override { period = milliseconds; }
  int interval() const override { return period; }
  void setSingleShot(bool value) override { singleShot = value; }
  // Does nothing while stopped; a single-shot timer stops before it reports.
  void fire();

private:
  bool active = false;
  bool singleShot = false;
  int period = 0;
};

}  // namespace velto::app
