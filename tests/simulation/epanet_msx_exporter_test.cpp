// The EPANET-MSX text written from a network's multi-species model: whole texts of small models,
// one per rule of the format; the concentration scales; refusals; and the engine reading every
// written value back.

#include "epanet_msx_exporter.h"
#include "epanet_msx_validator.h"
#include "run_engine_test_support.h"

#include <velto_epanet_legacy.h>
#include <velto_epanetmsx.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace velto::simulation {
namespace {

using namespace velto::model;

QUuid exporterUuid(const char* name) {
  return QUuid::createUuidV5(QUuid(), QByteArray(name));
}

// Junction J1, reservoir R1, tank T1, pipes P1 and P2; one bulk MG species A with the default
// tolerances.
NetworkHydraulic exporterNetwork() {
  NetworkHydraulic network;
  network.name = QStringLiteral("net");
  network.uuid = exporterUuid("net");
  HydraulicNodeJunction junction;
  junction.id = QStringLiteral("J1");
  junction.uuid = exporterUuid("J1");
  network.nodes_junctions = {junction};
  HydraulicNodeReservoir reservoir;
  reservoir.id = QStringLiteral("R1");
  reservoir.uuid = exporterUuid("R1");
  network.nodes_reservoirs = {reservoir};
  HydraulicNodeTank tank;
  tank.id = QStringLiteral("T1");
  tank.uuid = exporterUuid("T1");
  network.nodes_tanks = {tank};
  for (const char* id : {"P1", "P2"}) {
    HydraulicLinkPipe pipe;
    pipe.id = QString::fromLatin1(id);
    pipe.uuid = exporterUuid(id);
    network.links_pipes.append(pipe);
  }
  MultiSpeciesSpecies species;
  species.id = QStringLiteral("A");
  species.uuid = exporterUuid("A");
  network.multi_species.species = {species};
  return network;
}

MultiSpeciesSpecies exporterSpecies(const char* id, MultiSpeciesSpeciesType type, MultiSpeciesUnits units) {
  MultiSpeciesSpecies species;
  species.id = QString::fromLatin1(id);
  species.uuid = exporterUuid(id);
  species.type = type;
  species.units = units;
  return species;
}

MultiSpeciesPattern exporterPattern(const char* id, int count) {
  MultiSpeciesPattern pattern;
  pattern.id = QString::fromLatin1(id);
  pattern.uuid = exporterUuid(id);
  for (int i = 1; i <= count; ++i) {
    pattern.multipliers.append(i * 0.5);
  }
  return pattern;
}

// The sections of the base network's text; a case replaces the ones it changes.
std::map<std::string, std::string> baseSections() {
  return {{"OPTIONS",
           "AREA_UNITS FT2\nRATE_UNITS DAY\nSOLVER RK5\nCOUPLING FULL\nTIMESTEP 300\nSEGMENTS 5000\nPECLET "
           "1000\n"},
          {"SPECIES", "BULK A MG 0.01 0.001\n"},
          {"COEFFICIENTS", ""},
          {"TERMS", ""},
          {"PIPES", ""},
          {"TANKS", ""},
          {"SOURCES", ""},
          {"QUALITY", ""},
          {"PARAMETERS", ""},
          {"PATTERNS", ""}};
}

std::string assembleMsxText(const std::map<std::string, std::string>& replaced, const std::string& title,
                            const std::string& diffusivity) {
  std::map<std::string, std::string> sections = baseSections();
  for (const auto& [name, body] : replaced) {
    sections[name] = body;
  }
  std::string text = title.empty() ? std::string() : "[TITLE]\n" + title + "\n\n";
  for (const char* name : {"OPTIONS", "SPECIES", "COEFFICIENTS", "TERMS", "PIPES", "TANKS", "SOURCES",
                           "QUALITY", "PARAMETERS", "PATTERNS"}) {
    text += std::string("[") + name + "]\n" + sections[name] + "\n";
  }
  if (!diffusivity.empty()) {
    text += "[DIFFUSIVITY]\n" + diffusivity + "\n";
  }
  return text + "[END]";
}

struct ExporterCase {
  const char* name;
  std::function<void(NetworkHydraulic&)> change;
  std::map<std::string, std::string> sections;
  std::string title;
  std::string diffusivity;
};

TEST(EpanetMsxExporter, WritesTheWholeTextOfEachModel) {
  const std::vector<ExporterCase> cases = {
      {"base", [](NetworkHydraulic&) {}, {}, "", ""},
      {"title from the first line only",
       [](NetworkHydraulic& n) {
         n.title_line_1 = QStringLiteral("Arsenic run");
         n.title_line_2 = QStringLiteral("second");
       },
       {},
       "Arsenic run",
       ""},
      {"later title lines alone give no title",
       [](NetworkHydraulic& n) {
         n.title_line_2 = QStringLiteral("second");
         n.title_line_3 = QStringLiteral("third");
       },
       {},
       "",
       ""},
      {"enumerations 0",
       [](NetworkHydraulic& n) {
         MultiSpeciesOptions& o = n.multi_species.options;
         o.area_units = MultiSpeciesAreaUnits::FT2;
         o.rate_units = MultiSpeciesRateUnits::SEC;
         o.solver = MultiSpeciesSolver::EUL;
         o.coupling = MultiSpeciesCoupling::FULL;
       },
       {{"OPTIONS",
         "AREA_UNITS FT2\nRATE_UNITS SEC\nSOLVER EUL\nCOUPLING FULL\nTIMESTEP 300\nSEGMENTS 5000\nPECLET "
         "1000\n"}},
       "",
       ""},
      {"last enumerations and number forms",
       [](NetworkHydraulic& n) {
         MultiSpeciesOptions& o = n.multi_species.options;
         o.area_units = MultiSpeciesAreaUnits::CM2;
         o.rate_units = MultiSpeciesRateUnits::MIN;
         o.solver = MultiSpeciesSolver::ROS2;
         o.coupling = MultiSpeciesCoupling::NONE;
         o.timestep_s = 0.5;
         o.maximum_segments = 50;
         o.peclet_number_threshold = 1e20;
         o.default_absolute_tolerance = 1e-07;
         o.default_relative_tolerance = 0.123456789012345678;
       },
       {{"OPTIONS",
         "AREA_UNITS CM2\nRATE_UNITS MIN\nSOLVER ROS2\nCOUPLING NONE\nTIMESTEP 0.5\nSEGMENTS 50\nPECLET "
         "1e+20\n"},
        {"SPECIES", "BULK A MG 1e-07 0.123456789012346\n"}},
       "",
       ""},
      {"hours and square metres",
       [](NetworkHydraulic& n) {
         n.multi_species.options.area_units = MultiSpeciesAreaUnits::M2;
         n.multi_species.options.rate_units = MultiSpeciesRateUnits::HR;
       },
       {{"OPTIONS",
         "AREA_UNITS M2\nRATE_UNITS HR\nSOLVER RK5\nCOUPLING FULL\nTIMESTEP 300\nSEGMENTS 5000\nPECLET "
         "1000\n"}},
       "",
       ""},
      {"tolerance fallbacks: absolute scaled, relative not",
       [](NetworkHydraulic& n) {
         MultiSpeciesSpecies wall =
             exporterSpecies("W", MultiSpeciesSpeciesType::WALL, MultiSpeciesUnits::UG);
         MultiSpeciesSpecies own = exporterSpecies("B", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::UG);
         own.absolute_tolerance = 0.5;
         own.relative_tolerance = 0.02;
         n.multi_species.species << wall << own;
       },
       {{"SPECIES", "BULK A MG 0.01 0.001\nWALL W UG 0.9290304 0.001\nBULK B UG 500 0.02\n"}},
       "",
       ""},
      {"UG wall in CM2 and UG bulk scaled for tolerance and initial quality",
       [](NetworkHydraulic& n) {
         n.multi_species.options.area_units = MultiSpeciesAreaUnits::CM2;
         MultiSpeciesSpecies wall =
             exporterSpecies("W", MultiSpeciesSpeciesType::WALL, MultiSpeciesUnits::UG);
         wall.absolute_tolerance = 2.0;
         MultiSpeciesSpecies bulk =
             exporterSpecies("Bu", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::UG);
         n.multi_species.species << wall << bulk;
         n.multi_species.initial_quality_global = {{wall.uuid, 3.0}, {bulk.uuid, 3.0}};
         n.multi_species.initial_quality_nodes = {{exporterUuid("J1"), bulk.uuid, 0.25}};
         n.multi_species.initial_quality_pipes = {{exporterUuid("P2"), wall.uuid, 5.0}};
       },
       {{"OPTIONS",
         "AREA_UNITS CM2\nRATE_UNITS DAY\nSOLVER RK5\nCOUPLING FULL\nTIMESTEP 300\nSEGMENTS 5000\nPECLET "
         "1000\n"},
        {"SPECIES", "BULK A MG 0.01 0.001\nWALL W UG 0.2 0.001\nBULK Bu UG 10 0.001\n"},
        {"QUALITY", "GLOBAL W 0.3\nGLOBAL Bu 3000\nNODE J1 Bu 250\nLINK P2 W 0.5\n"}},
       "",
       ""},
      {"sources: strengths by units, with and without a pattern",
       [](NetworkHydraulic& n) {
         MultiSpeciesSpecies ug = exporterSpecies("Bu", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::UG);
         MultiSpeciesSpecies mole =
             exporterSpecies("M", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::MOLE);
         n.multi_species.species << ug << mole;
         n.multi_species.patterns = {exporterPattern("PAT", 2)};
         n.multi_species.sources = {
             {exporterUuid("R1"), ug.uuid, MultiSpeciesSourceType::CONC, 2.0, QUuid()},
             {exporterUuid("J1"), mole.uuid, MultiSpeciesSourceType::MASS, 2.0, exporterUuid("PAT")},
             {exporterUuid("T1"), exporterUuid("A"), MultiSpeciesSourceType::FLOWPACED, 1.5, QUuid()},
             {exporterUuid("J1"), exporterUuid("A"), MultiSpeciesSourceType::SETPOINT, 0.75,
              exporterUuid("PAT")}};
       },
       {{"SPECIES", "BULK A MG 0.01 0.001\nBULK Bu UG 10 0.001\nBULK M MOLE 1e-05 0.001\n"},
        {"SOURCES", "CONC R1 Bu 2000\nMASS J1 M 0.002 PAT\nFLOWPACED T1 A 1.5\nSETPOINT J1 A 0.75 PAT\n"},
        {"PATTERNS", "PAT 0.5 1\n"}},
       "",
       ""},
      {"reactions split by location in list order, tank header kept when empty",
       [](NetworkHydraulic& n) {
         n.multi_species.species << exporterSpecies("B", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::MG)
                                 << exporterSpecies("S", MultiSpeciesSpeciesType::WALL,
                                                    MultiSpeciesUnits::MG);
         n.multi_species.reactions = {
             {exporterUuid("r1"), exporterUuid("B"), MultiSpeciesReactionLocation::Pipe,
              MultiSpeciesReactionType::FORMULA, QStringLiteral("2*A")},
             {exporterUuid("r2"), exporterUuid("A"), MultiSpeciesReactionLocation::Pipe,
              MultiSpeciesReactionType::RATE, QStringLiteral("-0.1*A")},
             {exporterUuid("r3"), exporterUuid("S"), MultiSpeciesReactionLocation::Pipe,
              MultiSpeciesReactionType::EQUIL, QStringLiteral("S - Av*A")}};
       },
       {{"SPECIES", "BULK A MG 0.01 0.001\nBULK B MG 0.01 0.001\nWALL S MG 0.0009290304 0.001\n"},
        {"PIPES", "FORMULA B 2*A\nRATE A -0.1*A\nEQUIL S S - Av*A\n"}},
       "",
       ""},
      {"tank reactions in their own section",
       [](NetworkHydraulic& n) {
         n.multi_species.reactions = {
             {exporterUuid("r1"), exporterUuid("A"), MultiSpeciesReactionLocation::Tank,
              MultiSpeciesReactionType::RATE, QStringLiteral("-k*A")},
             {exporterUuid("r2"), exporterUuid("A"), MultiSpeciesReactionLocation::Pipe,
              MultiSpeciesReactionType::RATE, QStringLiteral("-2*k*A")}};
         n.multi_species.parameters = {{QStringLiteral("k"), exporterUuid("k"), 0.3}};
       },
       {{"COEFFICIENTS", "PARAMETER k 0.3\n"}, {"PIPES", "RATE A -2*k*A\n"}, {"TANKS", "RATE A -k*A\n"}},
       "",
       ""},
      {"coefficients, terms and parameter overrides",
       [](NetworkHydraulic& n) {
         n.multi_species.constants = {{QStringLiteral("K1"), exporterUuid("K1"), 5.0},
                                      {QStringLiteral("K2"), exporterUuid("K2"), -0.25}};
         n.multi_species.parameters = {{QStringLiteral("kw"), exporterUuid("kw"), 1.5}};
         n.multi_species.terms = {{QStringLiteral("Ks"), exporterUuid("Ks"), QStringLiteral("K1/K2")}};
         n.multi_species.parameter_overrides_pipes = {{exporterUuid("P2"), exporterUuid("kw"), 2.5}};
         n.multi_species.parameter_overrides_tanks = {{exporterUuid("T1"), exporterUuid("kw"), 1e-09}};
       },
       {{"COEFFICIENTS", "CONSTANT K1 5\nCONSTANT K2 -0.25\nPARAMETER kw 1.5\n"},
        {"TERMS", "Ks K1/K2\n"},
        {"PARAMETERS", "PIPE P2 kw 2.5\nTANK T1 kw 1e-09\n"}},
       "",
       ""},
      {"patterns in lines of six multipliers",
       [](NetworkHydraulic& n) {
         n.multi_species.patterns = {exporterPattern("SIX", 6), exporterPattern("SEVEN", 7),
                                     exporterPattern("THIRTEEN", 13)};
       },
       {{"PATTERNS",
         "SIX 0.5 1 1.5 2 2.5 3\nSEVEN 0.5 1 1.5 2 2.5 3\nSEVEN 3.5\nTHIRTEEN 0.5 1 1.5 2 2.5 3\n"
         "THIRTEEN 3.5 4 4.5 5 5.5 6\nTHIRTEEN 6.5\n"}},
       "",
       ""},
      {"diffusivity relative to 1.29e-08 ft2/s, dispersion FIXED",
       [](NetworkHydraulic& n) {
         n.multi_species.species[0].molecular_diffusivity_m2_per_s = 1.29e-08 * 0.09290304;
         MultiSpeciesSpecies fixed =
             exporterSpecies("F", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::MG);
         fixed.longitudinal_dispersion_coefficient_m2_per_s = 0.001;
         n.multi_species.species << exporterSpecies("N", MultiSpeciesSpeciesType::BULK, MultiSpeciesUnits::MG)
                                 << fixed;
       },
       {{"SPECIES", "BULK A MG 0.01 0.001\nBULK N MG 0.01 0.001\nBULK F MG 0.01 0.001\n"}},
       "",
       "A 1\nF 834411.660210056 FIXED\n"},
  };
  for (const ExporterCase& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkHydraulic network = exporterNetwork();
    c.change(network);
    QString text = QStringLiteral("stale");
    const HydraulicSimulationStatus status = retrieveEpanetMsxText(network, MultiSpeciesRunOptions{}, text);
    ASSERT_TRUE(status.success) << status.message.toStdString() << " "
                                << status.details.join(';').toStdString();
    EXPECT_EQ(status.backend, QStringLiteral("EPANET"));
    EXPECT_EQ(text.toStdString(), assembleMsxText(c.sections, c.title, c.diffusivity));
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
  }
}

TEST(EpanetMsxExporter, ConcentrationScalesAreTheNineProducts) {
  struct Row {
    MultiSpeciesUnits units;
    double bulk, ft2, m2, cm2;
  };
  const Row rows[] = {{MultiSpeciesUnits::MG, 1, 0.09290304, 1, 0.0001},
                      {MultiSpeciesUnits::UG, 1000, 92.90304, 1000, 0.1},
                      {MultiSpeciesUnits::MOLE, 0.001, 9.290304e-05, 0.001, 1.0000000000000001e-07},
                      {MultiSpeciesUnits::MMOL, 1, 0.09290304, 1, 0.0001}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.units));
    MultiSpeciesSpecies species;
    species.units = row.units;
    species.type = MultiSpeciesSpeciesType::BULK;
    for (MultiSpeciesAreaUnits area :
         {MultiSpeciesAreaUnits::FT2, MultiSpeciesAreaUnits::M2, MultiSpeciesAreaUnits::CM2}) {
      EXPECT_EQ(epanetMsxConcentrationScale(species, area), row.bulk);
    }
    species.type = MultiSpeciesSpeciesType::WALL;
    EXPECT_EQ(epanetMsxConcentrationScale(species, MultiSpeciesAreaUnits::FT2), row.ft2);
    EXPECT_EQ(epanetMsxConcentrationScale(species, MultiSpeciesAreaUnits::M2), row.m2);
    EXPECT_EQ(epanetMsxConcentrationScale(species, MultiSpeciesAreaUnits::CM2), row.cm2);
  }
  // The wall MOLE factor in square centimetres is the product, not the double nearest 1e-07.
  MultiSpeciesSpecies mole;
  mole.units = MultiSpeciesUnits::MOLE;
  mole.type = MultiSpeciesSpeciesType::WALL;
  EXPECT_NE(epanetMsxConcentrationScale(mole, MultiSpeciesAreaUnits::CM2), 1e-07);
}

TEST(EpanetMsxExporter, ARefusedModelGivesTheValidationsFirstFailureAndNoText) {
  NetworkHydraulic network = exporterNetwork();
  network.multi_species.sources = {
      {exporterUuid("nowhere"), exporterUuid("A"), MultiSpeciesSourceType::CONC, 1.0, QUuid()}};
  QString text = QStringLiteral("stale");
  const HydraulicSimulationStatus status = retrieveEpanetMsxText(network, MultiSpeciesRunOptions{}, text);
  const HydraulicSimulationStatus expected = validateEpanetMultiSpeciesModel(network);
  ASSERT_FALSE(expected.success);
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.message, expected.message);
  EXPECT_EQ(status.details, expected.details);
  EXPECT_EQ(status.stage, expected.stage);
  EXPECT_TRUE(text.isEmpty());

  // The run request is checked after the model: an unknown output species is refused too.
  network = exporterNetwork();
  MultiSpeciesRunOptions options;
  options.output_species_uuids = {exporterUuid("ghost")};
  text = QStringLiteral("stale");
  const HydraulicSimulationStatus run = retrieveEpanetMsxText(network, options, text);
  EXPECT_FALSE(run.success);
  EXPECT_EQ(run.message, validateEpanetMultiSpeciesRun(network, options).message);
  EXPECT_TRUE(text.isEmpty());
}

// A seeded model the validation accepts: every species reacts in pipes and every bulk species in
// tanks, so the engine must accept the text too.
NetworkHydraulic randomMsxNetwork(std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto real = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  NetworkHydraulic network = exporterNetwork();
  NetworkMultiSpecies& m = network.multi_species;
  m.species.clear();
  m.options.area_units = static_cast<MultiSpeciesAreaUnits>(pick(3));
  m.options.rate_units = static_cast<MultiSpeciesRateUnits>(pick(4));
  m.options.solver = static_cast<MultiSpeciesSolver>(pick(3));
  m.options.coupling = static_cast<MultiSpeciesCoupling>(pick(2));
  m.options.timestep_s = 60.0 * (1 + pick(10));
  m.options.default_absolute_tolerance = real(1e-6, 0.1);
  m.options.default_relative_tolerance = real(1e-6, 0.1);
  const int speciesCount = 1 + pick(4);
  for (int i = 0; i < speciesCount; ++i) {
    const std::string id = "S" + std::to_string(i);
    const MultiSpeciesSpeciesType type =
        i == 0 || pick(3) > 0 ? MultiSpeciesSpeciesType::BULK : MultiSpeciesSpeciesType::WALL;
    const auto units = static_cast<MultiSpeciesUnits>(pick(4));
    MultiSpeciesSpecies s = exporterSpecies(id.c_str(), type, units);
    s.absolute_tolerance = pick(2) ? real(1e-6, 0.1) : 0.0;
    s.relative_tolerance = pick(2) ? real(1e-6, 0.1) : 0.0;
    m.species.append(s);
  }
  m.constants = {{QStringLiteral("k0"), exporterUuid("k0"), real(-1, 1)}};
  m.parameters = {{QStringLiteral("p0"), exporterUuid("p0"), real(0, 2)},
                  {QStringLiteral("p1"), exporterUuid("p1"), real(0, 2)}};
  m.patterns = {exporterPattern("PA", 1 + pick(13)), exporterPattern("PB", 1 + pick(13))};
  for (double& f : m.patterns[1].multipliers) {
    f = real(0, 3);
  }
  for (const MultiSpeciesSpecies& s : m.species) {
    const QString wall = s.type == MultiSpeciesSpeciesType::WALL ? QStringLiteral("*Av") : QString();
    m.reactions.append({exporterUuid(("rp" + s.id.toStdString()).c_str()), s.uuid,
                        MultiSpeciesReactionLocation::Pipe, MultiSpeciesReactionType::RATE,
                        QStringLiteral("-p0*%1%2").arg(s.id, wall)});
    if (s.type == MultiSpeciesSpeciesType::BULK) {
      m.reactions.append({exporterUuid(("rt" + s.id.toStdString()).c_str()), s.uuid,
                          MultiSpeciesReactionLocation::Tank, MultiSpeciesReactionType::RATE,
                          QStringLiteral("k0*p1*%1").arg(s.id)});
      if (pick(2)) {
        m.initial_quality_nodes.append({exporterUuid(pick(2) ? "J1" : "T1"), s.uuid, real(0, 5)});
      }
      if (pick(2)) {
        const char* pattern = pick(3) == 0 ? nullptr : (pick(2) ? "PA" : "PB");
        m.sources.append({exporterUuid(pick(2) ? "R1" : "J1"), s.uuid,
                          static_cast<MultiSpeciesSourceType>(pick(4)), real(0, 10),
                          pattern ? exporterUuid(pattern) : QUuid()});
      }
    }
    if (pick(2)) {
      m.initial_quality_global.append({s.uuid, real(0, 5)});
    }
    if (pick(2)) {
      m.initial_quality_pipes.append({exporterUuid("P2"), s.uuid, real(0, 5)});
    }
  }
  if (pick(2)) {
    m.parameter_overrides_pipes.append({exporterUuid("P1"), exporterUuid("p1"), real(0, 9)});
  }
  if (pick(2)) {
    m.parameter_overrides_tanks.append({exporterUuid("T1"), exporterUuid("p0"), real(0, 9)});
  }
  return network;
}

void expectNearRelative(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-13 * std::max(1.0, std::abs(expected))) << what;
}

int msxIndexOf(int type, const QString& id) {
  int index = 0;
  EXPECT_EQ(MSXgetindex(type, id.toUtf8().constData(), &index), 0) << id.toStdString();
  return index;
}

// The engine's getters give back every value of the model times its factor.
void expectEngineHoldsModel(const NetworkHydraulic& network) {
  const NetworkMultiSpecies& m = network.multi_species;
  const MultiSpeciesAreaUnits area = m.options.area_units;
  int count = 0;
  ASSERT_EQ(MSXgetcount(MSX_SPECIES, &count), 0);
  ASSERT_EQ(count, m.species.size());
  static const char* const units[] = {"MG", "UG", "MOLE", "MMOL"};
  for (int i = 0; i < count; ++i) {
    const MultiSpeciesSpecies& s = m.species[i];
    EXPECT_EQ(msxIndexOf(MSX_SPECIES, s.id), i + 1);
    int type = -1;
    char unitText[16] = {};
    double aTol = 0.0;
    double rTol = 0.0;
    ASSERT_EQ(MSXgetspecies(i + 1, &type, unitText, &aTol, &rTol), 0);
    EXPECT_EQ(type, s.type == MultiSpeciesSpeciesType::WALL ? MSX_WALL : MSX_BULK);
    EXPECT_STREQ(unitText, units[static_cast<int>(s.units)]);
    const double scale = epanetMsxConcentrationScale(s, area);
    expectNearRelative(
        aTol,
        (s.absolute_tolerance > 0 ? s.absolute_tolerance : m.options.default_absolute_tolerance) * scale,
        "absolute tolerance");
    expectNearRelative(rTol,
                       s.relative_tolerance > 0 ? s.relative_tolerance : m.options.default_relative_tolerance,
                       "relative tolerance");
    double global = 0.0;
    for (const auto& q : m.initial_quality_global) {
      global = q.species_uuid == s.uuid ? q.value : global;
    }
    for (const char* node : {"J1", "R1", "T1"}) {
      if (s.type == MultiSpeciesSpeciesType::WALL) {
        break;
      }
      double expected = global;
      for (const auto& q : m.initial_quality_nodes) {
        expected = q.species_uuid == s.uuid && q.node_uuid == exporterUuid(node) ? q.value : expected;
      }
      double value = -1.0;
      int nodeIndex = 0;
      ASSERT_EQ(ENgetnodeindex(node, &nodeIndex), 0);
      ASSERT_EQ(MSXgetinitqual(MSX_NODE, nodeIndex, i + 1, &value), 0);
      expectNearRelative(value, expected * scale, node);
      int sourceType = -2;
      double level = -1.0;
      int pattern = -1;
      ASSERT_EQ(MSXgetsource(nodeIndex, i + 1, &sourceType, &level, &pattern), 0);
      int wantType = MSX_NOSOURCE;
      double wantLevel = 0.0;
      int wantPattern = 0;
      for (const auto& src : m.sources) {
        if (src.species_uuid == s.uuid && src.node_uuid == exporterUuid(node)) {
          static const int kinds[] = {MSX_CONCEN, MSX_MASS, MSX_FLOWPACED, MSX_SETPOINT};
          wantType = kinds[static_cast<int>(src.type)];
          const double factor = s.units == MultiSpeciesUnits::UG     ? 1000.0
                                : s.units == MultiSpeciesUnits::MOLE ? 0.001
                                                                     : 1.0;
          wantLevel = src.value * factor;
          wantPattern =
              src.pattern_uuid.isNull()
                  ? 0
                  : msxIndexOf(MSX_PATTERN, src.pattern_uuid == exporterUuid("PA") ? QStringLiteral("PA")
                                                                                   : QStringLiteral("PB"));
        }
      }
      EXPECT_EQ(sourceType, wantType) << node;
      if (wantType != MSX_NOSOURCE) {
        expectNearRelative(level, wantLevel, "source strength");
        EXPECT_EQ(pattern, wantPattern) << node;
      }
    }
    for (const char* pipe : {"P1", "P2"}) {
      double expected = global;
      for (const auto& q : m.initial_quality_pipes) {
        expected = q.species_uuid == s.uuid && q.pipe_uuid == exporterUuid(pipe) ? q.value : expected;
      }
      int linkIndex = 0;
      ASSERT_EQ(ENgetlinkindex(pipe, &linkIndex), 0);
      double value = -1.0;
      ASSERT_EQ(MSXgetinitqual(MSX_LINK, linkIndex, i + 1, &value), 0);
      expectNearRelative(value, expected * scale, pipe);
    }
  }
  double constant = 0.0;
  ASSERT_EQ(MSXgetconstant(msxIndexOf(MSX_CONSTANT, QStringLiteral("k0")), &constant), 0);
  expectNearRelative(constant, m.constants[0].value, "constant");
  for (const MultiSpeciesParameter& parameter : m.parameters) {
    const int index = msxIndexOf(MSX_PARAMETER, parameter.id);
    double pipeValue = parameter.default_value;
    for (const auto& o : m.parameter_overrides_pipes) {
      pipeValue = o.parameter_uuid == parameter.uuid ? o.value : pipeValue;
    }
    double tankValue = parameter.default_value;
    for (const auto& o : m.parameter_overrides_tanks) {
      tankValue = o.parameter_uuid == parameter.uuid ? o.value : tankValue;
    }
    int link = 0;
    int tank = 0;
    ASSERT_EQ(ENgetlinkindex("P1", &link), 0);
    ASSERT_EQ(ENgetnodeindex("T1", &tank), 0);
    double value = 0.0;
    ASSERT_EQ(MSXgetparameter(MSX_LINK, link, index, &value), 0);
    expectNearRelative(value, pipeValue, "pipe parameter");
    ASSERT_EQ(MSXgetparameter(MSX_NODE, tank, index, &value), 0);
    expectNearRelative(value, tankValue, "tank parameter");
  }
  for (const MultiSpeciesPattern& pattern : m.patterns) {
    const int index = msxIndexOf(MSX_PATTERN, pattern.id);
    int length = 0;
    ASSERT_EQ(MSXgetpatternlen(index, &length), 0);
    ASSERT_EQ(length, pattern.multipliers.size());
    for (int p = 0; p < length; ++p) {
      double value = 0.0;
      ASSERT_EQ(MSXgetpatternvalue(index, p + 1, &value), 0);
      expectNearRelative(value, pattern.multipliers[p], "multiplier");
    }
  }
}

TEST(EpanetMsxExporter, TheEngineReadsBackEverySeededModel) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray inp = QFile::encodeName(test::writeInputFile(dir.path(), test::kSmallNetwork));
  const QByteArray msx = QFile::encodeName(dir.filePath(QStringLiteral("model.msx")));
  const QByteArray rpt = QFile::encodeName(dir.filePath(QStringLiteral("model.rpt")));
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const NetworkHydraulic network = randomMsxNetwork(random);
    QString text;
    const HydraulicSimulationStatus status = retrieveEpanetMsxText(network, MultiSpeciesRunOptions{}, text);
    ASSERT_TRUE(status.success) << status.message.toStdString() << " "
                                << status.details.join(';').toStdString();
    QFile file(QString::fromLocal8Bit(msx));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    ASSERT_EQ(MSXENopen(inp.constData(), rpt.constData(), ""), 0);
    const int opened = MSXopen(msx.constData());
    EXPECT_EQ(opened, 0) << text.toStdString();
    if (opened == 0) {
      expectEngineHoldsModel(network);
      EXPECT_EQ(MSXclose(), 0);
    }
    EXPECT_EQ(MSXENclose(), 0);
  }
}

}  // namespace
}  // namespace velto::simulation
