/*
 * Appends each report line the toolkit delivers to the collector passed as user data, decoded from
 * UTF-8.
 */
#include "epanet_report_collector.h"

#include <QString>

namespace velto::simulation {

void EpanetReportCollector::callback(void* userData, void* /*project*/, const char* line) {
  if (userData == nullptr || line == nullptr) {
    return;
  }
  static_cast<EpanetReportCollector*>(userData)->lines_.append(QString::fromUtf8(line));
}

}  // namespace velto::simulation
