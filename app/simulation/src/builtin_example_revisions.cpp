/*
 * Supplies the fixed list of bundled EPANET example networks, each entry giving a title, a file
 * name, a Qt resource path and a short description.
 */
#include <velto/app/builtin_example_revisions.h>

namespace velto::app {

// Each resource path ends in its entry's file name, and Qt resource lookup is case-sensitive, so
// NET3.INP and ky4.inp must keep their exact spelling. The texts are plain literals that are not
// translated here.
const QList<BuiltinExampleRevision>& builtinExampleRevisions() {
  // A function-local static: its initialisation is guarded, and it is never destroyed before exit.
  static const QList<BuiltinExampleRevision> examples{
      {QStringLiteral("NET3"), QStringLiteral("NET3.INP"), QStringLiteral(":/examples/epanet/NET3.INP"),
       QStringLiteral("EPANET network 3: a distribution-system example for exploration and simulation.")},
      {QStringLiteral("KY4"), QStringLiteral("ky4.inp"), QStringLiteral(":/examples/epanet/ky4.inp"),
       QStringLiteral("KY4 hydraulic network example for investigating network behavior.")},
      {QStringLiteral("Tutorial - Extended Period"), QStringLiteral("tutorial-eps.inp"),
       QStringLiteral(":/examples/epanet/tutorial-eps.inp"),
       QStringLiteral("Tutorial network for extended-period hydraulic simulations.")},
      {QStringLiteral("Tutorial - Leakage"), QStringLiteral("tutorial-leakage.inp"),
       QStringLiteral(":/examples/epanet/tutorial-leakage.inp"),
       QStringLiteral("Tutorial network for exploring leakage scenarios.")},
      {QStringLiteral("VELTO 4 Tanks"), QStringLiteral("4tanks.inp"),
       QStringLiteral(":/examples/epanet/4tanks.inp"),
       QStringLiteral("Four-tank network for experimenting with storage and controls.")},
  };
  return examples;
}

}  // namespace velto::app
