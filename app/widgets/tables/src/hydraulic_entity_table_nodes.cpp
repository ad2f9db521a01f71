// The node tables (junctions, reservoirs, tanks) and the demand point table.

#include "hydraulic_entity_table_support.h"

#include <velto/simulation/water_quality_simulation_result.h>

namespace velto::app {

using simulation::WaterQualityAnalysisType;
using simulation::WaterQualitySimulationResultLink;
using simulation::WaterQualitySimulationResultNode;
using table_support::tableColumn;
using table_support::translatableCell;
using table_support::yesNoCell;
using F = ColumnFilterKind;

namespace table_support {

// QT_TRANSLATE_NOOP only marks a literal for the translation tools and hands the English text back
// unchanged, so the cell is built from "Yes" or "No" and not from a translated word. Because the
// macro yields a plain literal, QStringLiteral can still build the string at compile time.
TableCell yesNoCell(bool value) {
  return boolCell(value, (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Yes"))),
                  (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "No"))));
}

// "Open" stands where yesNoCell passes "Yes", so the caller's flag has to mean open when true. A
// flag that means closed must be negated before it gets here.
TableCell openClosedCell(bool value) {
  return boolCell(value, (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Open"))),
                  (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Closed"))));
}

// The column has no unit and an empty quantity key, and its Choice filter suits a value drawn from
// a few fixed answers. The last argument is true, as it is for the quality result columns below.
TableColumn referencedByControlColumn() {
  return tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Referenced by Control"), nullptr, {},
                     F::Choice, true);
}

TableCell linkQualityCell(WaterQualityAnalysisType analysis, const WaterQualitySimulationResultLink* record) {
  // This test has to come before the switch, because the three named cases read through the
  // pointer. A link without a record still gets a cell, an empty one, so its row keeps its full
  // width.
  if (record == nullptr) {
    return emptyCell();
  }
  switch (analysis) {
    case WaterQualityAnalysisType::Chemical:
      return numberCell6(record->chemical_concentration_mg_per_l, QStringLiteral(" mg/L"));
    case WaterQualityAnalysisType::WaterAge:
      return numberCell6(record->water_age_h, QStringLiteral(" h"));
    case WaterQualityAnalysisType::SourceTrace:
      return numberCell6(record->source_trace_percent, QStringLiteral(" %"));
    // Covers None as well as a kind added later without a case of its own. Such a run shows an
    // empty cell even when a record exists.
    default:
      return emptyCell();
  }
}

}  // namespace table_support

namespace {

// As translatableCell keeps the input type's text.
void appendInputTypeText(TableCellWriter& cells, model::HydraulicNodeElevationInputType type) {
  // Only TerrainElevationOffset is tested, so whatever other value the type holds reads "Direct
  // Value". Junction and tank elevations and the reservoir head share this wording. A third input
  // type would need its own branch here, or it would be labelled as direct.
  cells.appendText(
      type == model::HydraulicNodeElevationInputType::TerrainElevationOffset
          ? QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Terrain Elevation + Offset"))
          : QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Direct Value")),
      true);
}

// Keeps the kind of analysis beside the lookup of its node records, because the two are needed at
// different times: the kind picks the columns before a row exists, the lookup fills the cells row
// by row. The defaults stand for a run without quality results.
struct NodeQuality {
  WaterQualityAnalysisType analysis = WaterQualityAnalysisType::None;
  TableRecordLookup<WaterQualitySimulationResultNode> lookup;

  // The place is the row's index in the network list and the uuid is that same record's id. The
  // callers pass both from one record, and they must stay paired. The pointer is handed on as it
  // comes, and the cell code tests it for null.
  const WaterQualitySimulationResultNode* find(qsizetype place, const QUuid& uuid) const {
    return lookup.at(place, uuid);
  }
};

// Member is a pointer to one of the result lists of WaterQualitySimulationResult, such as
// junctions, reservoirs or tanks. As a template parameter it lets one function serve the three
// node tables although the caller alone knows which list it wants.
template <class Member>
NodeQuality nodeQuality(const HydraulicData& data, simulation::WaterQualityAnalysisType analysis,
                        Member member) {
  NodeQuality quality;
  quality.analysis = analysis;
  // With no current quality step the lookup stays default-constructed, but the analysis has
  // already been set above. The table therefore keeps the columns of the chosen analysis while
  // there is nothing to show in them.
  if (const simulation::WaterQualitySimulationResult* step = data.currentWaterQualitySimulationResult()) {
    quality.lookup = TableRecordLookup<WaterQualitySimulationResultNode>(step->*member);
  }
  return quality;
}

}  // namespace

// Turns the source type into its English text, still untranslated, for the "Quality Source Type"
// column. A value outside 0 to 4 becomes "Unknown" and does not fail.
QString qualitySourceTypeText(model::HydraulicNodeQualitySourceType type) {
  // The cases go by the number behind the enumerator, so 2 reads "Mass Booster" whatever the
  // enumerator is called. Reordering or inserting values in the enum would shift the texts without
  // a compiler error, so the two must be changed together.
  switch (int(type)) {
    case 0:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "None")));
    case 1:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Concentration")));
    case 2:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Mass Booster")));
    case 3:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Flow-Paced Booster")));
    case 4:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Setpoint Booster")));
    default:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Unknown")));
  }
}

// Gives one heading per analysis, with the unit that the cell suffixes repeat: "mg/L", "h" or "%".
// The second column of a chemical run is not made here but in nodeQualityResultDescriptions.
TableColumn qualityResultColumn(WaterQualityAnalysisType analysis) {
  switch (analysis) {
    case WaterQualityAnalysisType::Chemical:
      return tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Chemical Concentration"), "mg/L",
                         "chemical_mass_concentration", F::Number, true);
    case WaterQualityAnalysisType::WaterAge:
      return tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Water Age"), "h", "water_age", F::Number,
                         true);
    case WaterQualityAnalysisType::SourceTrace:
      return tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Source Trace"), "%",
                         "source_trace_percentage", F::Number, true);
    // Without a known analysis there is still a column, under a neutral heading, with no unit and
    // no filter. A node table thus has at least one quality result column whatever the run
    // computes.
    default:
      return tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Water Quality Result"), nullptr, {},
                         F::None, true);
  }
}

namespace {

using table_support::ColumnDescriptions;
using table_support::inputColumn;
using table_support::resultColumn;
using Row = TableRowDraft;
using Cells = TableCellWriter;

using JunctionSource = table_support::EntityRowSource<model::HydraulicNodeJunction,
                                                      simulation::HydraulicSimulationResultNodeJunction,
                                                      WaterQualitySimulationResultNode>;
using ReservoirSource = table_support::EntityRowSource<model::HydraulicNodeReservoir,
                                                       simulation::HydraulicSimulationResultNodeReservoir,
                                                       WaterQualitySimulationResultNode>;
using TankSource =
    table_support::EntityRowSource<model::HydraulicNodeTank, simulation::HydraulicSimulationResultNodeTank,
                                   WaterQualitySimulationResultNode>;
// A demand point has no result of its own in a step.
struct DemandPointNoResult {};
using DemandPointSource = table_support::EntityRowSource<model::HydraulicDemandPoint, DemandPointNoResult,
                                                         WaterQualitySimulationResultNode>;

// Constants rather than function statics: a getter runs for every row and a static's guard with it.
const QString kNodeTableMetres = table_support::sharedUnitSuffix("m");
// The suffix is asked for by the ASCII name "m3/h", whereas the headings below write the unit as
// "m³/h". The two spellings serve different parameters and are not interchangeable.
const QString kNodeTableFlow = table_support::sharedUnitSuffix("m3/h");

// A node table's opening ten columns: the common ones and the position.
template <class Source>
ColumnDescriptions<Source> nodeOpeningDescriptions() {
  // The common descriptions come first and the position is pushed behind them, so the order of
  // this list sets the order of the columns. Given ten opening columns, the common part accounts
  // for eight. A column added here moves the later ones in all four tables of this file.
  ColumnDescriptions<Source> described = table_support::commonDescriptions<Source>();
  described.push_back(inputColumn<Source>(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Latitude"), "°", {}, F::Number),
      [](Row& row, const Source& s) {
        // The suffix is empty because the degree sign stands in the heading alone. The precision
        // of 6 is finer than the 3 used for metres, since a small fraction of a degree is already
        // a noticeable distance on the ground.
        row.cells.appendNumber(s.record.coordinate_wgs84.latitude_deg, 6, QString());
      }));
  described.push_back(inputColumn<Source>(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Longitude"), "°", {}, F::Number),
      [](Row& row, const Source& s) {
        row.cells.appendNumber(s.record.coordinate_wgs84.longitude_deg, 6, QString());
      }));
  return described;
}

// The water-quality inputs of a node with a quality source.
template <class Source>
ColumnDescriptions<Source> nodeQualityInputDescriptions() {
  using Record = std::remove_cvref_t<decltype(std::declval<Source>().record)>;
  // Record is the plain model type behind Source::record, with const and reference removed,
  // because the entity_fields templates are instantiated on the bare type. The function compiles
  // only for a record that has a quality_source, which is why the demand point table does not call
  // it.
  return {
      table_support::numberColumn<Source, entity_fields::kNodeInitialChemical<Record>>(),
      table_support::numberColumn<Source, entity_fields::kNodeInitialWaterAge<Record>>(),
      inputColumn<Source>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Source Type"),
                                      nullptr, {}, F::Choice),
                          [](Row& row, const Source& s) {
                            // The true flag goes with wording from a fixed vocabulary, as in
                            // appendInputTypeText. Entity ids further down are appended without
                            // it, since they are data and not words to translate.
                            row.cells.appendText(qualitySourceTypeText(s.record.quality_source.type), true);
                          }),
      table_support::numberColumn<Source, entity_fields::kNodeSourceConcentration<Record>>(),
      table_support::numberColumn<Source, entity_fields::kNodeSourceMassFlow<Record>>(),
      inputColumn<Source>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Source Pattern"),
                                      nullptr, {}, F::Text),
                          [](Row& row, const Source& s) {
                            // The record stores the pattern's uuid and not its id, so the id to
                            // display is looked up in the network's time patterns. That is why a
                            // source carries the whole network and not just the record.
                            row.cells.appendText(referencedEntityId(s.network.patterns_time,
                                                                    s.record.quality_source.pattern_uuid));
                          }),
  };
}

// The field is a pointer to a member, so one function writes concentration, mass flow, age or
// trace. Passing &Node::water_age_h and " h" for a record with an age of 12.5 appends 12.5 with
// that suffix. The suffix has to fit the field, as nothing here checks the pair.
void appendNodeQualityNumber(Row& row, const WaterQualitySimulationResultNode* quality,
                             double WaterQualitySimulationResultNode::*field, const QString& suffix) {
  if (quality != nullptr) {
    row.cells.appendNumber(quality->*field, 6, suffix);
  } else {
    // Cells are appended one after another without naming their column. Leaving this one out for a
    // node without a record would move the rest of the row one column to the left.
    row.cells.appendEmpty();
  }
}

// The node's quality result(s) under the run's analysis: one column, or two under a chemical one.
template <class Source>
ColumnDescriptions<Source> nodeQualityResultDescriptions(WaterQualityAnalysisType analysis) {
  using Node = WaterQualitySimulationResultNode;
  // Being a constexpr function pointer, this can be called inside the lambdas below without a
  // capture. The lambdas stay captureless, so a cell maker carries no state of its own and depends
  // only on the row and the source it is given.
  constexpr auto keep = appendNodeQualityNumber;
  switch (analysis) {
    // Heading and cell getter sit in the same description, so the second chemical column brings
    // its own cell along. The columns and the cells of a row therefore grow together from one to
    // two.
    case WaterQualityAnalysisType::Chemical:
      return {inputColumn<Source>(qualityResultColumn(analysis),
                                  [](Row& row, const Source& s) {
                                    keep(row, s.quality, &Node::chemical_concentration_mg_per_l,
                                         QStringLiteral(" mg/L"));
                                  }),
              inputColumn<Source>(
                  tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Source Mass Flow"),
                              "mg/min", "chemical_mass_flow_rate", F::Number, true),
                  [](Row& row, const Source& s) {
                    keep(row, s.quality, &Node::source_mass_flow_mg_per_min, QStringLiteral(" mg/min"));
                  })};
    case WaterQualityAnalysisType::WaterAge:
      return {inputColumn<Source>(qualityResultColumn(analysis), [](Row& row, const Source& s) {
        keep(row, s.quality, &Node::water_age_h, QStringLiteral(" h"));
      })};
    case WaterQualityAnalysisType::SourceTrace:
      return {inputColumn<Source>(qualityResultColumn(analysis), [](Row& row, const Source& s) {
        keep(row, s.quality, &Node::source_trace_percent, QStringLiteral(" %"));
      })};
    // The heading is the neutral one, and the getter ignores its source and leaves the cell empty
    // even if the node has a quality record.
    default:
      return {inputColumn<Source>(qualityResultColumn(analysis),
                                  [](Row& row, const Source&) { row.cells.appendEmpty(); })};
  }
}

// The step's head and pressure of a node.
template <class Source>
ColumnDescriptions<Source> nodeHeadPressureDescriptions() {
  using Result = std::remove_cvref_t<decltype(*std::declval<Source>().result)>;
  // Result is worked out by dereferencing Source::result inside decltype, which is never
  // evaluated, so a null result does no harm at this point. Head and pressure must be fields of
  // that type, which DemandPointNoResult does not offer.
  return {
      table_support::resultNumberColumn<Source, entity_fields::kNodeHead<Result>>(),
      table_support::resultNumberColumn<Source, entity_fields::kNodePressure<Result>>(),
  };
}

// Adds up the base demands alone; patterns and other members of a demand play no part. Entries of
// 1.5, 2.25 and 0 give 3.75. An empty list gives 0.0, so a node without demands shows zero and not
// an empty cell.
double demandBaseSum(const QList<model::HydraulicDemand>& demands) {
  double base = 0.0;
  for (const model::HydraulicDemand& demand : demands) {
    base += demand.base_demand_m3_per_h;
  }
  return base;
}

// The quality results go last because their number depends on the analysis: two columns for a
// chemical run, otherwise one. With them at the end, the position of the columns before them is
// the same for each kind of run. The reservoir and tank tables keep to this order too.
ColumnDescriptions<JunctionSource> junctionDescriptions(WaterQualityAnalysisType analysis) {
  using S = JunctionSource;
  ColumnDescriptions<S> described = nodeOpeningDescriptions<S>();
  table_support::appendDescriptions<S>(
      described,
      {
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Input"), nullptr, {},
                          F::Choice),
              [](Row& row, const S& s) { appendInputTypeText(row.cells, s.record.elevation_input_type); }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Direct"), "m",
                                     "elevation", F::Number),
                         [](Row& row, const S& s) {
                           // This is the stored direct value, shown whatever "Elevation Input"
                           // says. Terrain elevation, offset and resolved elevation have columns
                           // of their own next to it, so the user can compare them.
                           row.cells.appendNumber(s.record.elevation_m, 3, kNodeTableMetres);
                         }),
          table_support::numberColumn<S,
                                      entity_fields::kNodeTerrainElevation<model::HydraulicNodeJunction>>(),
          table_support::numberColumn<S, entity_fields::kJunctionElevationOffset>(),
          table_support::numberColumn<S, entity_fields::kJunctionElevationResolved>(),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Count"), nullptr, {},
                                     F::Integer),
                         [](Row& row, const S& s) { row.cells.appendInteger(int(s.record.demands.size())); }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Base"), "m³/h",
                                     "base_demand_flow_rate", F::Number),
                         [](Row& row, const S& s) {
                           // The sum is made afresh from the record for each row, so the cell
                           // follows the same list that "Demand Count" measures.
                           row.cells.appendNumber(demandBaseSum(s.record.demands), 3, kNodeTableFlow);
                         }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Details"), nullptr,
                                     {}, F::Text, false, 2),
                         [](Row& row, const S&) {
                           // The row's details are made after its cells (keepRowDemandDetails).
                           row.cells.append(demandDetailsCell());
                         }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Emitter Coefficient"),
                                     nullptr, {}, F::Number),
                         [](Row& row, const S& s) {
                           // In the usual emitter law q = C · p^n the unit of C depends on the
                           // exponent n, which can differ from row to row. No fixed unit would fit
                           // the column, so both the heading and the suffix are without one.
                           row.cells.appendNumber(s.record.emitter.coefficient, 6, QString());
                         }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Emitter Exponent"), nullptr,
                                     {}, F::Number),
                         [](Row& row, const S& s) {
                           row.cells.appendNumber(s.record.emitter.pressure_exponent, 6, QString());
                         }),
          table_support::resultNumberColumn<S, entity_fields::kJunctionRequestedDemand>(),
          table_support::resultNumberColumn<S, entity_fields::kJunctionDeliveredDemand>(),
          table_support::resultNumberColumn<S, entity_fields::kJunctionDemandDeficit>(),
          table_support::resultNumberColumn<S, entity_fields::kJunctionTotalDemand>(),
          table_support::resultNumberColumn<S, entity_fields::kJunctionEmitterFlow>(),
          table_support::resultNumberColumn<S, entity_fields::kJunctionLeakageFlow>(),
      });
  // Head and pressure are added through a shared helper, after the junction's own flow results, so
  // junctions, reservoirs and tanks show them in the same form.
  table_support::appendDescriptions<S>(described, nodeHeadPressureDescriptions<S>());
  described.push_back(table_support::referencedByControlDescription<S>());
  table_support::appendDescriptions<S>(described, nodeQualityInputDescriptions<S>());
  table_support::appendDescriptions<S>(described, nodeQualityResultDescriptions<S>(analysis));
  return described;
}

// Follows the junction table's frame, with the elevation block replaced by the head inputs and
// their pattern. There are no demand columns, so buildReservoirs has no demand details to make
// after the rows.
ColumnDescriptions<ReservoirSource> reservoirDescriptions(WaterQualityAnalysisType analysis) {
  using S = ReservoirSource;
  ColumnDescriptions<S> described = nodeOpeningDescriptions<S>();
  table_support::appendDescriptions<S>(
      described,
      {
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Input"), nullptr, {}, F::Choice),
              [](Row& row, const S& s) { appendInputTypeText(row.cells, s.record.head_input_type); }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Direct"), "m",
                                     "hydraulic_head", F::Number),
                         [](Row& row, const S& s) {
                           // The stored head is shown even when the input type is terrain plus
                           // offset. The head that follows from terrain and offset is left to the
                           // resolved column.
                           row.cells.appendNumber(s.record.hydraulic_head_m, 3, kNodeTableMetres);
                         }),
          table_support::numberColumn<S,
                                      entity_fields::kNodeTerrainElevation<model::HydraulicNodeReservoir>>(),
          table_support::numberColumn<S, entity_fields::kReservoirHeadOffset>(),
          table_support::numberColumn<S, entity_fields::kReservoirHeadResolved>(),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Pattern Mode"), nullptr,
                                     {}, F::Choice),
                         [](Row& row, const S& s) {
                           // Only TimePattern is tested, so another value of the mode reads
                           // "Constant". Here a finished cell is appended, where
                           // appendInputTypeText writes its text straight into the row.
                           row.cells.append(s.record.head_pattern_mode ==
                                                    model::HydraulicTimePatternMode::TimePattern
                                                ? translatableCell(QStringLiteral(QT_TRANSLATE_NOOP(
                                                      "HydraulicTableValues", "Time Pattern")))
                                                : translatableCell(QStringLiteral(QT_TRANSLATE_NOOP(
                                                      "HydraulicTableValues", "Constant"))));
                         }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Pattern"), nullptr, {}, F::Text),
              [](Row& row, const S& s) {
                // The pattern is looked up without regard to the mode in the column before, so a
                // pattern uuid kept in the record is still resolved while the mode reads
                // "Constant".
                row.cells.appendText(referencedEntityId(s.network.patterns_time, s.record.head_pattern_uuid));
              }),
          table_support::resultNumberColumn<S,
                                            entity_fields::kNodeNetDemand<entity_fields::ReservoirResult>>(),
      });
  table_support::appendDescriptions<S>(described, nodeHeadPressureDescriptions<S>());
  described.push_back(table_support::referencedByControlDescription<S>());
  table_support::appendDescriptions<S>(described, nodeQualityInputDescriptions<S>());
  table_support::appendDescriptions<S>(described, nodeQualityResultDescriptions<S>(analysis));
  return described;
}

// Uses the enum's number as an index into the texts, so the caller must list them in the order of
// the enum's values, starting at 0. With four texts, 1 picks the second one, while -1 and 4 both
// give "Unknown".
void appendTankEnumText(Cells& cells, int value, std::initializer_list<QString> texts) {
  // The lower bound matters because value is signed, and a negative offset from begin() would read
  // before the list. The size is cast to int so that two signed numbers are compared.
  if (value >= 0 && value < int(texts.size())) {
    cells.appendText(*(texts.begin() + value), true);
  } else {
    cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Unknown")), true);
  }
}

// Differs from the other node tables in two places: the tank's own level and volume results follow
// head and pressure, and the mixing and bulk reaction inputs stand between the quality inputs and
// the quality results. The results still come last.
ColumnDescriptions<TankSource> tankDescriptions(WaterQualityAnalysisType analysis) {
  using S = TankSource;
  ColumnDescriptions<S> described = nodeOpeningDescriptions<S>();
  table_support::appendDescriptions<S>(
      described,
      {
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Input"), nullptr, {},
                          F::Choice),
              [](Row& row, const S& s) { appendInputTypeText(row.cells, s.record.elevation_input_type); }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Bottom"), "m",
                                     "elevation", F::Number),
                         [](Row& row, const S& s) {
                           row.cells.appendNumber(s.record.bottom_elevation_m, 3, kNodeTableMetres);
                         }),
          table_support::numberColumn<S, entity_fields::kNodeTerrainElevation<model::HydraulicNodeTank>>(),
          table_support::numberColumn<S, entity_fields::kTankBottomOffset>(),
          table_support::numberColumn<S, entity_fields::kTankBottomResolved>(),
          table_support::numberColumn<S, entity_fields::kTankInitialLevel>(),
          table_support::numberColumn<S, entity_fields::kTankMinimumLevel>(),
          table_support::numberColumn<S, entity_fields::kTankMaximumLevel>(),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Geometry Input"), nullptr,
                                     {}, F::Choice),
                         [](Row& row, const S& s) {
                           // The texts stand in the order of the geometry type's numeric values: 0
                           // reads "Cylindrical" and 3 reads "Volume Curve". A new kind of
                           // geometry needs its text at the matching place, or it is shown as
                           // "Unknown".
                           appendTankEnumText(
                               row.cells, int(s.record.geometry_input_type),
                               {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Cylindrical")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Uniform Area")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Maximum Volume")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Volume Curve"))});
                         }),
          table_support::numberColumn<S, entity_fields::kTankDiameter>(),
          table_support::numberColumn<S, entity_fields::kTankArea>(),
          table_support::numberColumn<S, entity_fields::kTankMaximumVolume>(),
          table_support::numberColumn<S, entity_fields::kTankMinimumVolume>(),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Volume Curve"), nullptr, {}, F::Text),
              [](Row& row, const S& s) {
                // Tank volume curves are kept in their own list of the network, so the uuid is
                // looked up there. The lookup does not depend on the geometry input type.
                row.cells.appendText(
                    referencedEntityId(s.network.curves_tank_volume, s.record.volume_curve_uuid));
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Can Overflow"), nullptr, {}, F::Choice),
              [](Row& row, const S& s) {
                row.cells.appendBool(s.record.can_overflow, table_support::kYesText, table_support::kNoText);
              }),
          table_support::resultNumberColumn<S, entity_fields::kNodeNetDemand<entity_fields::TankResult>>(),
      });
  table_support::appendDescriptions<S>(described, nodeHeadPressureDescriptions<S>());
  // The control column is placed in this list, after level and volume, so that it still follows
  // the hydraulic results as it does for junctions and reservoirs.
  table_support::appendDescriptions<S>(
      described, {
                     table_support::resultNumberColumn<S, entity_fields::kTankWaterLevel>(),
                     table_support::resultNumberColumn<S, entity_fields::kTankVolume>(),
                     table_support::resultNumberColumn<S, entity_fields::kTankMixingZoneVolume>(),
                     table_support::referencedByControlDescription<S>(),
                 });
  table_support::appendDescriptions<S>(described, nodeQualityInputDescriptions<S>());
  table_support::appendDescriptions<S>(
      described,
      {
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Mixing Model"), nullptr, {},
                          F::Choice),
              [](Row& row, const S& s) {
                // Works by position like the geometry column: 0 gives "Complete Mix", 2 gives
                // "First In, First Out". The order of these texts is tied to the numbering of the
                // mixing model enum.
                appendTankEnumText(
                    row.cells, int(s.record.mixing_model),
                    {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Complete Mix")),
                     QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Two-Compartment")),
                     QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "First In, First Out")),
                     QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Last In, First Out"))});
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Mixing Fraction"), nullptr, {},
                          F::Number),
              [](Row& row, const S& s) { row.cells.appendNumber(s.record.mixing_fraction, 4, QString()); }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Override Bulk Reaction"),
                          nullptr, {}, F::Choice),
              [](Row& row, const S& s) {
                row.cells.appendBool(s.record.override_bulk_reaction, table_support::kYesText,
                                     table_support::kNoText);
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Bulk Reaction Coefficient"),
                          nullptr, {}, F::None, false, 3),
              [](Row& row, const S& s) {
                // The cell is built as an object because it has to carry more than a number and a
                // suffix. For a reaction rate k · C^n the unit of k depends on the order n, so
                // each row keeps its own order and the heading names no unit.
                TableCell bulk = numberCell(s.record.bulk_reaction.coefficient, 8, QString());
                bulk.reactionKind = velto::app::UnitTablePresentation::ReactionKind::Bulk;
                bulk.reactionOrder = s.record.bulk_reaction.order;
                // Appended only after the kind and the order are set, so that the row receives the
                // complete cell.
                row.cells.append(bulk);
              }),
      });
  table_support::appendDescriptions<S>(described, nodeQualityResultDescriptions<S>(analysis));
  return described;
}

// Takes no analysis, since the table has no result columns, neither hydraulic nor for water
// quality. It shares the opening columns and the demand columns with junctions and adds the
// attachment and the meter.
ColumnDescriptions<DemandPointSource> demandPointDescriptions() {
  using S = DemandPointSource;
  ColumnDescriptions<S> described = nodeOpeningDescriptions<S>();
  table_support::appendDescriptions<S>(
      described,
      {
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Count"), nullptr, {},
                                     F::Integer),
                         [](Row& row, const S& s) { row.cells.appendInteger(int(s.record.demands.size())); }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Customer Demand Base"),
                                     "m³/h", "customer_demand_flow_rate", F::Number),
                         [](Row& row, const S& s) {
                           row.cells.appendNumber(demandBaseSum(s.record.demands), 3, kNodeTableFlow);
                         }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Details"), nullptr,
                                     {}, F::Text, false, 2),
                         [](Row& row, const S&) {
                           // The row's details are made after its cells (keepRowDemandDetails).
                           row.cells.append(demandDetailsCell());
                         }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Attachment Type"), nullptr,
                                     {}, F::Choice),
                         [](Row& row, const S& s) {
                           // The numbers 1 for a pipe and 2 for a junction are used again by the
                           // target and position columns below. The three getters must agree, or a
                           // row could name one kind of attachment and show the target of another.
                           // Other values count as unattached.
                           switch (int(s.record.attachment.type)) {
                             case 1:
                               row.cells.appendText(QStringLiteral("Pipe"));
                               break;
                             case 2:
                               row.cells.appendText(QStringLiteral("Junction"));
                               break;
                             default:
                               row.cells.appendText(QStringLiteral("Unattached"));
                               break;
                           }
                         }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Attachment Target"), nullptr,
                                     {}, F::Text),
                         [](Row& row, const S& s) {
                           const auto& attachment = s.record.attachment;
                           // The type decides which of the two uuids is read, and in which list it
                           // is looked up. For a junction attachment pipe_uuid is ignored, even if
                           // it holds a value.
                           switch (int(attachment.type)) {
                             case 1:
                               row.cells.appendText(
                                   referencedEntityId(s.network.links_pipes, attachment.pipe_uuid));
                               break;
                             case 2:
                               row.cells.appendText(
                                   referencedEntityId(s.network.nodes_junctions, attachment.junction_uuid));
                               break;
                             default:
                               // An unattached point still needs a cell in this column, here one
                               // with an empty text, so that the pipe position and meter cells
                               // stay under their headings.
                               row.cells.appendText(QString());
                               break;
                           }
                         }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Pipe Position"), "%", {}, F::Number),
              [](Row& row, const S& s) {
                // A position along a pipe has meaning only for a pipe attachment. The record holds
                // a fraction, which is scaled for display: 0.25 becomes 25 %. Other attachments
                // get an empty cell, because 0 % would read as a real position at one end of a
                // pipe.
                if (int(s.record.attachment.type) == 1) {
                  row.cells.appendNumber(100.0 * s.record.attachment.pipe_position, 2, QStringLiteral(" %"));
                } else {
                  row.cells.appendEmpty();
                }
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Metered"), nullptr, {}, F::Choice),
              [](Row& row, const S& s) {
                // The meter is optional in the record, and its mere presence is what counts as
                // metered; none of its fields are looked at.
                row.cells.appendBool(s.record.meter.has_value(), table_support::kYesText,
                                     table_support::kNoText);
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Meter ID"), nullptr, {}, F::Text),
              [](Row& row, const S& s) {
                // The presence test guards the dereference, so the id is read only when there is a
                // meter. A meter with an empty id still gives a text cell, whereas a missing meter
                // gives an empty cell.
                row.cells.append(s.record.meter ? textCell(s.record.meter->id) : emptyCell());
              }),
      });
  return described;
}

}  // namespace

// One list of descriptions drives the whole table: it makes the headings, then the cell makers,
// and each row runs those makers over its own source. To add or move a column, change
// junctionDescriptions; nothing here needs to follow. The step may be null, in which case the same
// columns are built.
void HydraulicEntityTableModel::buildJunctions(const model::NetworkHydraulic& network,
                                               const simulation::HydraulicSimulationResult* step,
                                               const EntityKindMap& errorKinds,
                                               const EntityTextMap& errorToolTips) {
  TableRecordLookup<simulation::HydraulicSimulationResultNodeJunction> results;
  // Without a step the lookup stays default-constructed, and the row callback still asks it for
  // each junction. The inputs can thus be listed before a simulation has run.
  if (step != nullptr) {
    results = TableRecordLookup<simulation::HydraulicSimulationResultNodeJunction>(step->junctions);
  }
  // The member pointer must name the same kind of node as the records below, because index and
  // uuid are looked up in that list. The hydraulicData pointer is dereferenced without a test, so
  // it has to be set before the table is built.
  const NodeQuality quality =
      nodeQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::junctions);
  const ColumnDescriptions<JunctionSource> described = junctionDescriptions(quality.analysis);
  table_support::appendDescribedColumns(columns, described);
  // The makers are taken from the descriptions once, ahead of the rows, and come from the same
  // list as the columns. That keeps the cells of a row in step with the headings in number and
  // order.
  const auto makers = table_support::cellMakers(described);

  const QList<model::HydraulicNodeJunction>& records = network.nodes_junctions;
  // The callback captures the local lookups, makers and records by reference, so it may be used
  // only while this function is running.
  buildRows(
      records.size(),
      [&](qsizetype index, TableRowDraft& row) {
        const model::HydraulicNodeJunction& junction = records.at(index);
        row.uuid = junction.uuid;
        // Gathers what a cell getter may read for one junction: the record, its result in the
        // step, its quality record and the network for resolving ids. The index and the uuid given
        // to both lookups come from the same record.
        const JunctionSource source{junction, results.at(index, junction.uuid),
                                    quality.find(index, junction.uuid), network};
        table_support::appendDescribedCells(row, makers, source);
      },
      errorKinds, errorToolTips);
  // The "Demand Details" cells appended so far take nothing from their record, so the details are
  // supplied here, after the rows exist. The index goes straight into records, so it has to be the
  // position that the row had in the network's list.
  keepRowDemandDetails([&](qsizetype index) {
    return junctionDemandDetails(network, records.at(index).demands, store.get());
  });
}

// Runs the same steps as buildJunctions with the reservoir types and lists. Record list, step list
// and quality list must all be the reservoirs' ones, since a row's index and uuid are used for
// each of them.
void HydraulicEntityTableModel::buildReservoirs(const model::NetworkHydraulic& network,
                                                const simulation::HydraulicSimulationResult* step,
                                                const EntityKindMap& errorKinds,
                                                const EntityTextMap& errorToolTips) {
  TableRecordLookup<simulation::HydraulicSimulationResultNodeReservoir> results;
  if (step != nullptr) {
    results = TableRecordLookup<simulation::HydraulicSimulationResultNodeReservoir>(step->reservoirs);
  }
  const NodeQuality quality =
      nodeQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::reservoirs);
  const ColumnDescriptions<ReservoirSource> described = reservoirDescriptions(quality.analysis);
  table_support::appendDescribedColumns(columns, described);
  const auto makers = table_support::cellMakers(described);

  const QList<model::HydraulicNodeReservoir>& records = network.nodes_reservoirs;
  buildRows(
      records.size(),
      [&](qsizetype index, TableRowDraft& row) {
        const model::HydraulicNodeReservoir& reservoir = records.at(index);
        row.uuid = reservoir.uuid;
        const ReservoirSource source{reservoir, results.at(index, reservoir.uuid),
                                     quality.find(index, reservoir.uuid), network};
        table_support::appendDescribedCells(row, makers, source);
      },
      errorKinds, errorToolTips);
}

// Same course as for reservoirs, with the tank lists. A null step leaves the level, volume and
// other hydraulic results without a source, while the input columns are filled from the network as
// usual.
void HydraulicEntityTableModel::buildTanks(const model::NetworkHydraulic& network,
                                           const simulation::HydraulicSimulationResult* step,
                                           const EntityKindMap& errorKinds,
                                           const EntityTextMap& errorToolTips) {
  TableRecordLookup<simulation::HydraulicSimulationResultNodeTank> results;
  if (step != nullptr) {
    results = TableRecordLookup<simulation::HydraulicSimulationResultNodeTank>(step->tanks);
  }
  const NodeQuality quality =
      nodeQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::tanks);
  const ColumnDescriptions<TankSource> described = tankDescriptions(quality.analysis);
  table_support::appendDescribedColumns(columns, described);
  const auto makers = table_support::cellMakers(described);

  const QList<model::HydraulicNodeTank>& records = network.nodes_tanks;
  buildRows(
      records.size(),
      [&](qsizetype index, TableRowDraft& row) {
        const model::HydraulicNodeTank& tank = records.at(index);
        row.uuid = tank.uuid;
        // The order of the values is fixed by the source type: record, result, quality, network.
        // The source is made anew for each row and used only for the cells of that row.
        const TankSource source{tank, results.at(index, tank.uuid), quality.find(index, tank.uuid), network};
        table_support::appendDescribedCells(row, makers, source);
      },
      errorKinds, errorToolTips);
}

// Takes no simulation step and asks for no quality analysis, so its columns do not change with the
// kind of run. Otherwise it goes the same way from descriptions to columns, makers and rows.
void HydraulicEntityTableModel::buildDemandPoints(const model::NetworkHydraulic& network,
                                                  const EntityKindMap& errorKinds,
                                                  const EntityTextMap& errorToolTips) {
  const ColumnDescriptions<DemandPointSource> described = demandPointDescriptions();
  table_support::appendDescribedColumns(columns, described);
  const auto makers = table_support::cellMakers(described);

  const QList<model::HydraulicDemandPoint>& records = network.demand_points;
  buildRows(
      records.size(),
      [&](qsizetype index, TableRowDraft& row) {
        const model::HydraulicDemandPoint& point = records.at(index);
        row.uuid = point.uuid;
        // Result and quality are null for each demand point. A getter added to this table must
        // therefore work from the record and the network alone, or test those pointers first.
        const DemandPointSource source{point, nullptr, nullptr, network};
        table_support::appendDescribedCells(row, makers, source);
      },
      errorKinds, errorToolTips);
  // Demand points hold the same kind of demand list as junctions, so the junction helper makes
  // their details too. As there, this follows buildRows, and the index must mean the same position
  // in both.
  keepRowDemandDetails([&](qsizetype index) {
    return junctionDemandDetails(network, records.at(index).demands, store.get());
  });
}

}  // namespace velto::app
