// Saves a provider list into the map settings at the owner folder and revision named on the
// command line, once a start file appears (so two of these race): prints "saved" or the message.
// Exit 0 when saved, 3 when refused.

#include <velto/map_server/settings_repository.h>

#include <QFile>
#include <QString>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: map_settings_save_child OWNER-FOLDER REVISION NAME START-FILE\n");
    return 2;
  }
  namespace server = velto::map_server;
  QString error;
  auto repository = server::SettingsRepository::openAtOwnerRoot(QStringLiteral("standalone-map"),
                                                                QString::fromLocal8Bit(argv[1]), &error);
  if (!repository) {
    std::printf("%s\n", error.toUtf8().constData());
    return 1;
  }
  const QString startFile = QString::fromLocal8Bit(argv[4]);
  for (int i = 0; i < 1000 && !QFile::exists(startFile); ++i) {
    QThread::msleep(5);
  }
  QList<server::MapProvider> providers = server::defaultMapProviders();
  providers.front().name = QString::fromLocal8Bit(argv[3]);
  QString revision;
  if (!repository->saveProviders(providers, QString::fromLocal8Bit(argv[2]), &revision, &error)) {
    std::printf("%s\n", error.toUtf8().constData());
    return 3;
  }
  std::printf("saved\n");
  return 0;
}
