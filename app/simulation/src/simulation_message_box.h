#pragma once

// The manager's messages: created on the heap with OK only, deleted on close and opened
// window-modal without blocking; nothing waits for the answer. A null parent gives a top-level box.

#include <QMessageBox>
#include <QString>

class QWidget;

QMessageBox* showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                            const QString& text);
// The same; non-empty details go behind the box's details button.
QMessageBox* showDetailedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, const QString& details);
