#pragma once

// The offer, after an epanet-js import, of a display unit system that shows the network in the
// project's own units: the built-in one that equals them, or a named copy made from them.

#include <QJsonObject>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace velto::app {

// Opens the non-blocking offer and returns it (it deletes itself when closed); `unsupported`
// lists the project's unit choices that have no display equivalent.
QDialog* openEpanetJsUnitSystemOffer(QWidget* parent, const QJsonObject& selections,
                                     const QStringList& unsupported, const QString& networkId);

}  // namespace velto::app
