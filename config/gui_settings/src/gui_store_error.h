#pragma once

#include <velto/config/error.h>

#include <QString>

namespace velto::config {

// A store error as the GUI's messages and log lines show it.
inline QString guiErrorText(const Error& error) {
  return QString::fromStdString(error.message);
}

}  // namespace velto::config
