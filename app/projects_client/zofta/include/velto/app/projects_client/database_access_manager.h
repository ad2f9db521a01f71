#pragma once

// The network access manager of every database client of the application: a request to an
// embedded database of this process carries that database's access credential, which nothing
// outside the process is given; any other request goes out as it was made.

#include <QNetworkAccessManager>

namespace velto::app {

class DatabaseAccessManager : public QNetworkAccessManager {
public:
  explicit DatabaseAccessManager(QObject* parent = nullptr) : QNetworkAccessManager(parent) {}

  // `request` with "Authorization: Bearer <credential>" when an embedded database of this
  // process serves its URL and it names no authorization of its own.
  static QNetworkRequest authorized(const QNetworkRequest& request);

protected:
  QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                               QIODevice* outgoingData) override;
};

}  // namespace velto::app
