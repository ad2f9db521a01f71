// Takes the lock file named on the command line the way the terrain store does, says "locked" on
// standard output and holds it until it is killed: another process filling the same tile.

#include <QLockFile>
#include <QString>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: terrain_lock_holder LOCK-FILE\n");
    return 2;
  }
  QLockFile lock(QString::fromLocal8Bit(argv[1]));
  if (!lock.tryLock(10000)) {
    std::fprintf(stderr, "could not take %s\n", argv[1]);
    return 1;
  }
  std::printf("locked\n");
  std::fflush(stdout);
  for (;;) {
    QThread::sleep(60);
  }
}
