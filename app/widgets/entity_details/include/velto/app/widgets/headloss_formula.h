#pragma once

#include <QFlags>
#include <QMetaType>

namespace velto::app {

// The network's headloss formula as the simulation tool bar sends it: one flag or none.
enum class HeadlossFormula : int { HazenWilliams = 1, DarcyWeisbach = 2, ChezyManning = 4 };
Q_DECLARE_FLAGS(HeadlossFormulas, HeadlossFormula)
Q_DECLARE_OPERATORS_FOR_FLAGS(HeadlossFormulas)

}  // namespace velto::app

Q_DECLARE_METATYPE(velto::app::HeadlossFormulas)
