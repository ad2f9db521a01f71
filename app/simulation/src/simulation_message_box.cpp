/*
 * Both calls share one path: the short form forwards an empty details string, for which the
 * details button is left out, and the box is shown before its pointer is returned.
 */
#include "simulation_message_box.h"

QMessageBox* showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                            const QString& text) {
  return showDetailedMessageBox(parent, icon, title, text, QString());
}

QMessageBox* showDetailedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, const QString& details) {
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (!details.isEmpty()) {
    box->setDetailedText(details);
  }
  box->setWindowModality(Qt::WindowModal);
  box->open();
  box->raise();
  box->activateWindow();
  // Valid only until the box is closed.
  return box;
}
