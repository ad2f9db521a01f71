// The link tables: pipes, pumps, valves.

#include "hydraulic_entity_table_support.h"

#include <velto/simulation/water_quality_simulation_result.h>

#include <algorithm>

namespace velto::app {

using simulation::WaterQualityAnalysisType;
using simulation::WaterQualitySimulationResultLink;
using table_support::tableColumn;
using table_support::translatableCell;
using table_support::yesNoCell;
using F = ColumnFilterKind;

// The values are pointers rather than copies, so the usage entries have to stay alive and in place
// for as long as the returned hash is read. buildPumps does this within one call: it builds the
// hash, reads it row by row and drops it at the end.
QHash<QUuid, const simulation::HydraulicSimulationResultLinkPumpEnergyUsage*> pumpEnergyUsageLookup(
    const QList<simulation::HydraulicSimulationResultLinkPumpEnergyUsage>& usage) {
  // The keying is left to the shared helper, so what happens with repeated UUIDs is decided there
  // and not here.
  return simulationResultLookup(usage);
}

namespace {

// Pairs the analysis of the water-quality run with the link results of the current step. The
// analysis picks the heading and the cell form of the quality column, while the lookup supplies a
// row's values. Keeping them together lets a build method draw both from one place.
struct LinkQuality {
  WaterQualityAnalysisType analysis = WaterQualityAnalysisType::None;
  // Stays default-constructed when no water-quality step is current. The build methods still call
  // find for their rows in that case, so a default-constructed lookup must accept queries.
  TableRecordLookup<WaterQualitySimulationResultLink> lookup;

  // Takes the row's index as well as its UUID and hands both to the lookup. The result is a
  // pointer that goes into the row source as it is, without being dereferenced here.
  const WaterQualitySimulationResultLink* find(qsizetype place, const QUuid& uuid) const {
    return lookup.at(place, uuid);
  }
};

// Member is a pointer to one of the result lists, such as &WaterQualitySimulationResult::pipes, so
// pipes, pumps and valves share this one function. The step is taken from the data's current
// water-quality result, separately from the hydraulic step that the build methods receive as a
// parameter.
template <class Member>
LinkQuality linkQuality(const HydraulicData& data, WaterQualityAnalysisType analysis, Member member) {
  LinkQuality quality;
  // Set before the step is looked at, so the quality column keeps the heading of its analysis even
  // when there is no current result to fill it.
  quality.analysis = analysis;
  if (const simulation::WaterQualitySimulationResult* step = data.currentWaterQualitySimulationResult()) {
    // The member pointer selects the list inside the step. With the pumps member, for example,
    // step->*member is step->pumps.
    quality.lookup = TableRecordLookup<WaterQualitySimulationResultLink>(step->*member);
  }
  return quality;
}

// The first material with that UUID; empty for a null UUID or no match.
QString materialId(const QList<model::HydraulicPipeMaterial>& materials, const QUuid& uuid) {
  // Returns before the scan so that a pipe without a material cannot match a material whose own
  // UUID happens to be null.
  if (uuid.isNull()) {
    return {};
  }
  // A linear scan that runs again for each pipe row, unlike the node ids, which are looked up
  // through a table built once per build. The cost grows with pipes times materials, which matters
  // if the material list becomes long.
  for (const model::HydraulicPipeMaterial& material : materials) {
    if (material.uuid == uuid) {
      return material.id;
    }
  }
  return {};
}

// As numberCell or emptyCell, kept straight from the value.
void appendOptionalNumber(TableCellWriter& cells, const std::optional<double>& value, int decimals,
                          const QString& suffix) {
  // Tests whether a value is present, not whether it is non-zero. A stored 0.0 is shown as a
  // number with the given decimals, and an unset optional gives an empty cell.
  if (value) {
    cells.appendNumber(*value, decimals, suffix);
  } else {
    cells.appendEmpty();
  }
}

// Which setting a valve type shows, in which unit and with which cell quantity.
TableCell valveSettingCell(model::HydraulicLinkValveType type, double pressureHead, double flow,
                           double lossCoefficient, double position) {
  TableCell cell;
  // The cases are the enum's integer values, in the same order as valveTypeTexts: 0 PRV, 1 PSV, 2
  // FCV, 3 PBV, 4 TCV, 5 GPV, 6 PCV. Renumbering the enum would silently attach the wrong setting
  // and unit, so this switch and those texts have to change together.
  switch (int(type)) {
    case 0:
    case 1:
    case 3:
      // The three pressure-based types share one form. A PRV (0) with pressureHead 35 is shown as
      // a number with the suffix " m" and tagged "pressure_head"; the flow, loss and position
      // arguments are ignored.
      cell = numberCell3(pressureHead, QStringLiteral(" m"));
      cell.quantity = "pressure_head";
      return cell;
    case 2:
      // An FCV (2) reads the flow argument instead. The quantity tag has to agree with the unit in
      // the suffix, because within a single column one row can be a head and the next a flow.
      cell = numberCell3(flow, QStringLiteral(" m³/h"));
      cell.quantity = "volumetric_flow_rate";
      return cell;
    case 4:
      // The loss coefficient has no unit, so it gets an empty suffix and no quantity.
      return numberCell6(lossCoefficient, QString());
    case 6:
      cell = numberCell(position, 2, QStringLiteral(" %"));
      cell.quantity = "valve_position";
      return cell;
    default:
      // Reached by type 5, whose setting is a curve shown in the Setting Curve column, and by
      // values outside the list. Those rows show an empty cell instead of a number that has no
      // meaning for them.
      return emptyCell();
  }
}

// Builds the text of the pump table's Controls column by counting what refers to the pump. With
// two level controls and one rule it gives "Level (2), Rule (1)". Kinds with a count of zero are
// left out, and the order is fixed by the appends below, not by the order of the controls. Both
// control lists of the network are walked again for each pump row.
QString pumpControlSummary(const model::NetworkHydraulic& network, const QUuid& pump) {
  int level = 0;
  int elapsed = 0;
  int timeOfDay = 0;
  for (const model::HydraulicControlSimple& control : network.controls_simple) {
    if (control.link_uuid != pump) {
      continue;
    }
    // Types 0 and 1 are counted together, so the summary does not tell them apart. A type outside
    // 0 to 3 is ignored, and a pump with nothing but such controls ends up as "None".
    switch (int(control.type)) {
      case 0:
      case 1:
        ++level;
        break;
      case 2:
        ++elapsed;
        break;
      case 3:
        ++timeOfDay;
        break;
      default:
        break;
    }
  }
  int rules = 0;
  // True as soon as one action in the list targets the pump. An empty list gives false, so a rule
  // without else actions needs no special handling.
  const auto acts = [&pump](const QList<model::HydraulicControlRuleAction>& actions) {
    return std::any_of(
        actions.cbegin(), actions.cend(),
        [&pump](const model::HydraulicControlRuleAction& action) { return action.link_uuid == pump; });
  };
  for (const model::HydraulicControlRule& rule : network.controls_rules) {
    // Counts rules, not actions. A rule that names the pump in both its then and else actions, or
    // several times in one list, adds 1.
    if (acts(rule.actions_then) || acts(rule.actions_else)) {
      ++rules;
    }
  }
  QStringList parts;
  if (level > 0) {
    parts.append(QStringLiteral("Level (%1)").arg(level));
  }
  if (elapsed > 0) {
    parts.append(QStringLiteral("Elapsed Time (%1)").arg(elapsed));
  }
  if (timeOfDay > 0) {
    parts.append(QStringLiteral("Time of Day (%1)").arg(timeOfDay));
  }
  if (rules > 0) {
    parts.append(QStringLiteral("Rule (%1)").arg(rules));
  }
  // The word "None" keeps a pump without controls distinct from a blank cell. The finished text is
  // passed on by the Controls column without the translation flag that appendEnumText sets.
  return parts.isEmpty() ? QStringLiteral("None") : parts.join(QStringLiteral(", "));
}

// The value's text (translated when shown), "Unknown" past the texts, as translatableCell keeps it.
void appendEnumText(TableCellWriter& cells, int value, std::initializer_list<QString> texts) {
  // The value is used as an index into texts, so a caller must list its texts in the enum's
  // numeric order, starting at 0 and without gaps. With three texts, 0 to 2 select one, while -1
  // and 3 both fall through to "Unknown". The lower check matters because a negative value would
  // otherwise read before the start of the list.
  if (value >= 0 && value < int(texts.size())) {
    // The text kept in the cell is the untranslated literal. QT_TRANSLATE_NOOP marks it for
    // extraction without translating it, and the true argument leaves translation to display time.
    cells.appendText(*(texts.begin() + value), true);
  } else {
    cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Unknown")), true);
  }
}

}  // namespace

namespace {

// Constants rather than function statics: a getter runs for every row and a static's guard with it.
const QString kLinkTableMetres = table_support::sharedUnitSuffix("m");
const QString kLinkTableMillimetres = table_support::sharedUnitSuffix("mm");
const QString kLinkTablePercent = table_support::sharedUnitSuffix("%");

using PipeSource =
    table_support::EntityRowSource<model::HydraulicLinkPipe, simulation::HydraulicSimulationResultLinkPipe,
                                   WaterQualitySimulationResultLink>;

// A link's node as nodeId shows it, the record's id kept without a copy made in between.
void appendLinkNodeId(TableRowDraft& row, const NodeIdLookup& nodes, const QUuid& uuid) {
  // A null UUID skips the lookup, and an unknown one leaves id null as well. Both then take the
  // same path as an id that exists but is empty.
  const QString* id = uuid.isNull() ? nullptr : nodes.find(uuid);
  // The pointer is tested before it is read. When there is no usable id, nodeId decides what the
  // cell says, so the fallback text stays the same as elsewhere.
  if (id != nullptr && !id->isEmpty()) {
    row.cells.appendText(*id);
  } else {
    row.cells.appendText(nodeId(nodes, uuid));
  }
}

// A link table's opening columns: the common ones, then its two nodes and its vertex count.
template <class Source>
table_support::ColumnDescriptions<Source> linkOpeningDescriptions() {
  using table_support::inputColumn;
  // The three link tables start from this list, so a column added here appears in pipes, pumps and
  // valves alike, ahead of their own columns. Source has to offer a nodes pointer that is not null
  // and a record with node_uuid_from, node_uuid_to and vertices.
  table_support::ColumnDescriptions<Source> described = table_support::commonDescriptions<Source>();
  described.push_back(inputColumn<Source>(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Node 1"), nullptr, {}, F::Text),
      [](TableRowDraft& row, const Source& s) { appendLinkNodeId(row, *s.nodes, s.record.node_uuid_from); }));
  described.push_back(inputColumn<Source>(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Node 2"), nullptr, {}, F::Text),
      [](TableRowDraft& row, const Source& s) { appendLinkNodeId(row, *s.nodes, s.record.node_uuid_to); }));
  // The list's size is a qsizetype and is narrowed to int for the integer cell.
  described.push_back(inputColumn<Source>(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Vertices"), nullptr, {}, F::Integer),
      [](TableRowDraft& row, const Source& s) { row.cells.appendInteger(int(s.record.vertices.size())); }));
  return described;
}

// The link's water-quality result under the run's analysis, empty without one.
template <class Source>
table_support::ColumnDescription<Source> linkQualityDescription(WaterQualityAnalysisType analysis) {
  table_support::ColumnDescription<Source> described;
  // The heading and the cell are chosen from the same analysis value, so they cannot disagree. The
  // column is present for other analyses too, with empty cells, and the number of columns
  // therefore does not depend on the kind of run.
  described.column = qualityResultColumn(analysis);
  // The choice is made once per table build rather than once per row. Each lambda has its analysis
  // written in as a constant and captures nothing, which is why the three branches look alike. A
  // new analysis needs its own branch here, or its cells stay empty.
  switch (analysis) {
    case WaterQualityAnalysisType::Chemical:
      described.cell = [](TableRowDraft& row, const Source& s) {
        row.cells.append(table_support::linkQualityCell(WaterQualityAnalysisType::Chemical, s.quality));
      };
      break;
    case WaterQualityAnalysisType::WaterAge:
      described.cell = [](TableRowDraft& row, const Source& s) {
        row.cells.append(table_support::linkQualityCell(WaterQualityAnalysisType::WaterAge, s.quality));
      };
      break;
    case WaterQualityAnalysisType::SourceTrace:
      described.cell = [](TableRowDraft& row, const Source& s) {
        row.cells.append(table_support::linkQualityCell(WaterQualityAnalysisType::SourceTrace, s.quality));
      };
      break;
    default:
      described.cell = [](TableRowDraft& row, const Source&) { row.cells.appendEmpty(); };
      break;
  }
  return described;
}

// Makes the cell for a bulk or wall reaction coefficient. The suffix is empty; the cell carries
// the kind and the order of the reaction along with the number, so two rows of one column can
// differ in order. Reaction can be any type that has a coefficient and an order.
template <class Reaction>
TableCell linkReactionCell(const Reaction& reaction, UnitTablePresentation::ReactionKind kind) {
  // Eight decimals, more than the other numbers in these tables get, so small coefficients are not
  // shown as zero: 0.0000012 would vanish at three decimals.
  TableCell cell = numberCell(reaction.coefficient, 8, QString());
  cell.reactionKind = kind;
  cell.reactionOrder = reaction.order;
  return cell;
}

// Describes the pipe table as one ordered list in which a heading and the code that fills its
// cells sit side by side. Entries built from an entity_fields constant take their description from
// there, and the others spell it out here. The position in the list is the position of the column.
table_support::ColumnDescriptions<PipeSource> pipeDescriptions(WaterQualityAnalysisType analysis) {
  using table_support::inputColumn;
  using table_support::resultColumn;
  using S = PipeSource;
  using Row = TableRowDraft;
  // The shared opening columns go in first because later entries are appended behind them.
  table_support::ColumnDescriptions<S> described = linkOpeningDescriptions<S>();
  table_support::appendDescriptions<S>(
      described,
      {
          table_support::numberColumn<S, entity_fields::kPipeCalculatedLength>(),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Length Measured"), "m",
                                     "length", F::Number),
                         [](Row& row, const S& s) {
                           // The measured length is optional, so a pipe without one gets an empty
                           // cell and not 0 m. The calculated and effective lengths are separate
                           // columns beside it.
                           appendOptionalNumber(row.cells, s.record.length_measured_m, 3, kLinkTableMetres);
                         }),
          table_support::numberColumn<S, entity_fields::kPipeEffectiveLength>(),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status Initial"), nullptr,
                                     {}, F::Choice),
                         [](Row& row, const S& s) {
                           // The texts follow the pipe's own status numbering, where 0 is "Open".
                           // Valves use a different order, with 0 as "Active", so the lists must
                           // not be swapped or merged.
                           appendEnumText(
                               row.cells, int(s.record.initial_status),
                               {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Open")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Closed")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Check Valve"))});
                         }),
          table_support::numberColumn<S, entity_fields::kPipeDiameter>(),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Material"), nullptr, {}, F::Text),
              [](Row& row, const S& s) {
                // A pipe without a material, or with one that is no longer in the network's list,
                // gets an empty text.
                row.cells.appendText(materialId(s.network.pipe_materials, s.record.material_uuid));
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness HW"), nullptr, {}, F::Number),
              [](Row& row, const S& s) {
                row.cells.appendNumber(s.record.roughness_hazen_williams, 3, QString());
              }),
          table_support::numberColumn<S, entity_fields::kPipeRoughnessDw>(),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness CM"), nullptr, {}, F::Number),
              [](Row& row, const S& s) {
                row.cells.appendNumber(s.record.roughness_chezy_manning, 6, QString());
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Minor Loss"), nullptr, {}, F::Number),
              [](Row& row, const S& s) {
                row.cells.appendNumber(s.record.minor_loss_coefficient, 6, QString());
              }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Leak Area"), "mm²/100m",
                                     "leak_area_per_100m_pipe_length", F::Number),
                         [](Row& row, const S& s) {
                           // The suffix is spelled out with its leading space and repeats the unit
                           // given to the column above. If one of the two changes, the other has
                           // to change with it.
                           row.cells.appendNumber(s.record.leak_area_mm2_per_100m, 6,
                                                  QStringLiteral(" mm²/100m"));
                         }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Leak Expansion"),
                                     "mm²/m head", "leak_area_expansion_per_pressure_head", F::Number),
                         [](Row& row, const S& s) {
                           row.cells.appendNumber(s.record.leak_area_expansion_per_pressure_head_mm2_per_m, 6,
                                                  QStringLiteral(" mm²/m head"));
                         }),
          table_support::resultNumberColumn<S, entity_fields::kLinkFlow<entity_fields::PipeResult>>(),
          table_support::resultNumberColumn<S, entity_fields::kPipeLeakageFlow>(),
          table_support::resultNumberColumn<S, entity_fields::kLinkVelocity<entity_fields::PipeResult>>(),
          table_support::resultNumberColumn<S, entity_fields::kLinkHeadLoss<entity_fields::PipeResult>>(),
          table_support::resultNumberColumn<S, entity_fields::kPipeUnitHeadLoss>(),
          table_support::resultNumberColumn<S, entity_fields::kPipeFrictionFactor>(),
          resultColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status"), nullptr, {}, F::Choice),
              [](Row& row, const S& s) {
                // Reads s.result without a null check, as do the other cells under resultColumn,
                // and so counts on that wrapper to run it for rows that have a result. A cell
                // placed under inputColumn has to make the check itself, as appendPumpUsageCell
                // does.
                row.cells.appendBool(s.result->open, table_support::kOpenText, table_support::kClosedText);
              }),
          resultColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness HW Effective"),
                                      nullptr, {}, F::Number),
                          [](Row& row, const S& s) {
                            // The effective roughnesses of the result are optional one by one, so
                            // a row with a result can still have empty cells in some of these
                            // three columns. The input roughness columns further up hold plain
                            // numbers and are filled for each pipe.
                            appendOptionalNumber(row.cells, s.result->roughness_hazen_williams, 3, QString());
                          }),
          resultColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness DW Effective"),
                                      "mm", "darcy_weisbach_roughness_height", F::Number),
                          [](Row& row, const S& s) {
                            appendOptionalNumber(row.cells, s.result->roughness_darcy_weisbach_mm, 6,
                                                 kLinkTableMillimetres);
                          }),
          resultColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness CM Effective"),
                                      nullptr, {}, F::Number),
                          [](Row& row, const S& s) {
                            appendOptionalNumber(row.cells, s.result->roughness_chezy_manning, 6, QString());
                          }),
          table_support::referencedByControlDescription<S>(),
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
                // The coefficient is shown whether or not the override flag in the column before
                // it is set. A reader has to take the two columns together to know if the pipe's
                // own value is meant to apply.
                row.cells.append(
                    linkReactionCell(s.record.bulk_reaction, UnitTablePresentation::ReactionKind::Bulk));
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Override Wall Reaction"),
                          nullptr, {}, F::Choice),
              [](Row& row, const S& s) {
                row.cells.appendBool(s.record.override_wall_reaction, table_support::kYesText,
                                     table_support::kNoText);
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Wall Reaction Coefficient"),
                          nullptr, {}, F::None, false, 4),
              [](Row& row, const S& s) {
                row.cells.append(
                    linkReactionCell(s.record.wall_reaction, UnitTablePresentation::ReactionKind::Wall));
              }),
          linkQualityDescription<S>(analysis),
      });
  return described;
}

}  // namespace

// Builds the pipe table in a fixed order: lookups first, then the column list, then the headings
// and cell makers taken from that list, and last the rows. buildPumps and buildValves follow the
// same path. A null step is allowed and leaves the result lookup at its default.
void HydraulicEntityTableModel::buildPipes(const model::NetworkHydraulic& network,
                                           const simulation::HydraulicSimulationResult* step,
                                           const EntityKindMap& errorKinds,
                                           const EntityTextMap& errorToolTips) {
  const NodeIdLookup nodes = nodeIdLookup(network);
  TableRecordLookup<simulation::HydraulicSimulationResultLinkPipe> results;
  if (step != nullptr) {
    results = TableRecordLookup<simulation::HydraulicSimulationResultLinkPipe>(step->pipes);
  }
  const LinkQuality quality =
      linkQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::pipes);
  const table_support::ColumnDescriptions<PipeSource> described = pipeDescriptions(quality.analysis);
  // The headings are appended to the model's columns member, which is not cleared here. The cell
  // makers below come from the same list, which keeps the cells of a row in line with the
  // headings.
  table_support::appendDescribedColumns(columns, described);
  const auto makers = table_support::cellMakers(described);

  const QList<model::HydraulicLinkPipe>& records = network.links_pipes;
  // The row lambda captures this method's locals by reference, among them the node lookup, the
  // results and the makers. buildRows therefore has to be done with it before it returns; keeping
  // the lambda for later would leave it with dangling references.
  buildRows(
      records.size(),
      [&](qsizetype index, TableRowDraft& row) {
        const model::HydraulicLinkPipe& pipe = records.at(index);
        row.uuid = pipe.uuid;
        // The source refers to things owned elsewhere: it gets the address of the local node
        // lookup and the pointers found for this pipe, and it is used up within the same call.
        // Index and UUID are both passed on because a result can belong to an older state of the
        // network, in which the same index may stand for another pipe.
        const PipeSource source{pipe, results.at(index, pipe.uuid), quality.find(index, pipe.uuid), network,
                                &nodes};
        table_support::appendDescribedCells(row, makers, source);
      },
      errorKinds, errorToolTips);
}

namespace {

using PumpSource =
    table_support::EntityRowSource<model::HydraulicLinkPump, simulation::HydraulicSimulationResultLinkPump,
                                   WaterQualitySimulationResultLink>;

// The run's energy totals of the pump: empty cells when the run has none.
template <class Append>
void appendPumpUsageCell(TableRowDraft& row, const PumpSource& source, Append append) {
  // usage is null for a pump without an entry in the energy hash, and for all pumps when that hash
  // was left empty. The callback receives a reference, so it must not run in those cases.
  if (source.usage != nullptr) {
    append(row.cells, *source.usage);
  } else {
    row.cells.appendEmpty();
  }
}

// Describes the pump table. Unlike the pipe and valve lists it also needs the currency, because
// the headings of the price and cost columns depend on it and are therefore prepared before the
// list is put together.
table_support::ColumnDescriptions<PumpSource> pumpDescriptions(WaterQualityAnalysisType analysis,
                                                               const QString& currency) {
  using table_support::inputColumn;
  using table_support::resultColumn;
  using S = PumpSource;
  using Row = TableRowDraft;
  using Cells = TableCellWriter;
  using Usage = simulation::HydraulicSimulationResultLinkPumpEnergyUsage;
  TableColumn price = tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Energy Price"), nullptr, {},
                                  F::Number, false, 1);
  // The currency goes into the heading and not into the cells. With "EUR" the title ends in "
  // [EUR/kWh]", and with no currency it ends in " [/kWh]", which still shows what the price refers
  // to.
  price.title += currency.isEmpty() ? QStringLiteral(" [/kWh]") : QStringLiteral(" [%1/kWh]").arg(currency);
  price.units.currency = currency;
  // Without a currency the heading has to say "per day" in words, so a different title is used:
  // "Cost Average / Day". With "EUR" it becomes "Cost Average [EUR/day]". Both titles are full
  // literals inside QT_TRANSLATE_NOOP because the extraction tool cannot collect text assembled at
  // run time.
  TableColumn cost = currency.isEmpty()
                         ? tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Cost Average / Day"),
                                       nullptr, {}, F::Number, true)
                         : tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Cost Average"), nullptr,
                                       {}, F::Number, true);
  if (!currency.isEmpty()) {
    cost.title += QStringLiteral(" [%1/day]").arg(currency);
  }
  table_support::ColumnDescriptions<S> described = linkOpeningDescriptions<S>();
  table_support::appendDescriptions<S>(
      described,
      {
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Definition"), nullptr, {}, F::Choice),
              [](Row& row, const S& s) {
                // The list index is the numeric value of definition_type, so 0 is "Constant Power"
                // and 4 is "Multi-Point Curve". A new definition type has to be added at the
                // position of its number.
                appendEnumText(
                    row.cells, int(s.record.definition_type),
                    {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Constant Power")),
                     QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "1-Point Curve")),
                     QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "3-Point Curve")),
                     QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Library Curve")),
                     QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Multi-Point Curve"))});
              }),
          table_support::numberColumn<S, entity_fields::kPumpConstantPower>(),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Curve"), nullptr, {}, F::Text),
              [](Row& row, const S& s) {
                row.cells.appendText(
                    referencedEntityId(s.network.curves_pump_head, s.record.head_curve_uuid));
              }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Speed Initial"), nullptr, {},
                                     F::Number),
                         [](Row& row, const S& s) {
                           row.cells.appendNumber(s.record.initial_speed_ratio, 4, QString());
                         }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status Initial"), nullptr, {},
                          F::Choice),
              [](Row& row, const S& s) {
                // Compares with On alone, so a value other than On reads "Off". The enum texts
                // elsewhere in this table show "Unknown" for a number outside their list.
                row.cells.append(
                    s.record.initial_status == model::HydraulicLinkPumpInitialStatus::On
                        ? translatableCell(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "On")))
                        : translatableCell(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Off"))));
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Speed Pattern"), nullptr, {}, F::Text),
              [](Row& row, const S& s) {
                // Speed patterns and price patterns come from the same patterns_time list; the
                // UUID field of the record alone decides which of them is shown.
                row.cells.appendText(
                    referencedEntityId(s.network.patterns_time, s.record.speed_pattern_uuid));
              }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Controls"), nullptr, {}, F::None),
              [](Row& row, const S& s) {
                // The summary is computed from the network's controls and not stored on the pump,
                // so it reflects the controls as they were when the table was built.
                row.cells.appendText(pumpControlSummary(s.network, s.record.uuid));
              }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Efficiency Input"), nullptr,
                                     {}, F::Choice),
                         [](Row& row, const S& s) {
                           appendEnumText(
                               row.cells, int(s.record.efficiency_input_type),
                               {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Global")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Constant")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Curve"))});
                         }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Efficiency Constant"), "%",
                                     "efficiency", F::Number),
                         [](Row& row, const S& s) {
                           row.cells.appendNumber(s.record.constant_efficiency_percent, 3, kLinkTablePercent);
                         }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Efficiency Curve"), nullptr,
                                     {}, F::Text),
                         [](Row& row, const S& s) {
                           row.cells.appendText(referencedEntityId(s.network.curves_pump_efficiency,
                                                                   s.record.efficiency_curve_uuid));
                         }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Energy Price Input"),
                                     nullptr, {}, F::Choice),
                         [](Row& row, const S& s) {
                           appendEnumText(
                               row.cells, int(s.record.energy_price_input_type),
                               {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Global")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Constant")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Pattern"))});
                         }),
          inputColumn<S>(price,
                         [](Row& row, const S& s) {
                           // The number has no suffix because its unit depends on the currency and
                           // already stands in the title.
                           row.cells.appendNumber(s.record.energy_price_per_kw_h, 6, QString());
                         }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Price Pattern"), nullptr, {}, F::Text),
              [](Row& row, const S& s) {
                row.cells.appendText(
                    referencedEntityId(s.network.patterns_time, s.record.price_pattern_uuid));
              }),
          table_support::resultNumberColumn<S, entity_fields::kLinkFlow<entity_fields::PumpResult>>(),
          table_support::resultNumberColumn<S, entity_fields::kLinkVelocity<entity_fields::PumpResult>>(),
          table_support::resultNumberColumn<S, entity_fields::kPumpHeadGain>(),
          resultColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status"), nullptr, {}, F::Choice),
              [](Row& row, const S& s) {
                row.cells.appendBool(s.result->open, table_support::kOpenText, table_support::kClosedText);
              }),
          resultColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "State Operating"), nullptr, {},
                          F::Choice),
              [](Row& row, const S& s) {
                // Value 0 stands for "Cannot Supply Head", not for a closed pump. This column
                // therefore says more than the Status column before it, which knows open and
                // closed and nothing in between.
                appendEnumText(
                    row.cells, int(s.result->operating_state),
                    {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Cannot Supply Head")),
                     QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Closed")),
                     QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Open")),
                     QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Cannot Supply Flow"))});
              }),
          resultColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Speed"), nullptr, {}, F::Number),
              [](Row& row, const S& s) { row.cells.appendNumber(s.result->speed, 4, QString()); }),
          table_support::resultNumberColumn<S, entity_fields::kPumpEfficiency>(),
          table_support::resultNumberColumn<S, entity_fields::kPumpPower>(),
          table_support::referencedByControlDescription<S>(),
          table_support::energyNumberColumn<S, entity_fields::kPumpTimeOnline>(),
          table_support::energyNumberColumn<S, entity_fields::kPumpAverageEfficiency>(),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Energy Intensity Average"),
                                     "kWh/m³", "energy_intensity", F::Number, true),
                         [](Row& row, const S& s) {
                           // This value belongs to the whole run and not to the current step. The
                           // column is therefore an inputColumn, which does not go by the step's
                           // result, and the helper supplies the empty cell when the pump has no
                           // energy totals.
                           appendPumpUsageCell(row, s, [](Cells& cells, const Usage& usage) {
                             cells.appendNumber(usage.average_energy_intensity_kw_h_per_m3, 6, QString());
                           });
                         }),
          table_support::energyNumberColumn<S, entity_fields::kPumpAveragePower>(),
          table_support::energyNumberColumn<S, entity_fields::kPumpPeakPower>(),
          inputColumn<S>(cost,
                         [](Row& row, const S& s) {
                           // Same path as the energy intensity: an empty cell without totals,
                           // otherwise the daily cost with four decimals and no suffix, since the
                           // title names the currency.
                           appendPumpUsageCell(row, s, [](Cells& cells, const Usage& usage) {
                             cells.appendNumber(usage.cost_per_day, 4, QString());
                           });
                         }),
          linkQualityDescription<S>(analysis),
      });
  return described;
}

}  // namespace

// Follows the steps of buildPipes and adds the energy totals of the run. They are fetched
// independently of step, so the energy columns can be filled for a pump that has no result in the
// current step.
void HydraulicEntityTableModel::buildPumps(const model::NetworkHydraulic& network,
                                           const simulation::HydraulicSimulationResult* step,
                                           const EntityKindMap& errorKinds,
                                           const EntityTextMap& errorToolTips) {
  const NodeIdLookup nodes = nodeIdLookup(network);
  TableRecordLookup<simulation::HydraulicSimulationResultLinkPump> results;
  if (step != nullptr) {
    results = TableRecordLookup<simulation::HydraulicSimulationResultLinkPump>(step->pumps);
  }
  const LinkQuality quality =
      linkQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::pumps);
  // The run's totals sit on its last step, whatever step is current.
  QHash<QUuid, const simulation::HydraulicSimulationResultLinkPumpEnergyUsage*> energy;
  const auto& timeline = hydraulicData->simulationResultTimeline();
  // The order of the tests matters. The timeline pointer is checked before it is dereferenced, and
  // the empty check keeps size() - 1 from becoming -1. With 25 results the summary at index 24 is
  // read. If one test fails, the hash stays empty and the energy cells do too.
  if (hydraulicData->hasSimulationResults() && timeline && !timeline->results.isEmpty()) {
    energy = pumpEnergyUsageLookup(timeline->results.summary(timeline->results.size() - 1).pump_energy_usage);
  }
  // The currency comes from the network's energy options and may be empty, which pumpDescriptions
  // handles through its alternative headings.
  const table_support::ColumnDescriptions<PumpSource> described =
      pumpDescriptions(quality.analysis, network.options_energy.currency_iso4217);
  table_support::appendDescribedColumns(columns, described);
  const auto makers = table_support::cellMakers(described);

  const QList<model::HydraulicLinkPump>& records = network.links_pumps;
  buildRows(
      records.size(),
      [&](qsizetype index, TableRowDraft& row) {
        const model::HydraulicLinkPump& pump = records.at(index);
        row.uuid = pump.uuid;
        // The last member is the pump's energy entry, or null if the hash has none. Pipe and valve
        // sources leave this member out, since they have no such totals.
        const PumpSource source{
            pump,   results.at(index, pump.uuid),    quality.find(index, pump.uuid), network,
            &nodes, energy.value(pump.uuid, nullptr)};
        table_support::appendDescribedCells(row, makers, source);
      },
      errorKinds, errorToolTips);
}

namespace {

using ValveSource =
    table_support::EntityRowSource<model::HydraulicLinkValve, simulation::HydraulicSimulationResultLinkValve,
                                   WaterQualitySimulationResultLink>;

// The texts are in the numeric order of the valve type, as appendEnumText requires; type 2, for
// example, gives "FCV". The list is static because an initializer_list does not own its strings:
// the array behind it lives as long as the list object it initialises, so a local one could not be
// returned.
const std::initializer_list<QString>& valveTypeTexts() {
  static const std::initializer_list<QString> texts = {
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "PRV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "PSV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "FCV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "PBV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "TCV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "GPV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "PCV"))};
  return texts;
}

// Describes the valve table, which has two columns titled "Setting". The first shows the input
// from the valve record and the second the value of the current step, and both use
// valveSettingCell, so they format a given type alike.
table_support::ColumnDescriptions<ValveSource> valveDescriptions(WaterQualityAnalysisType analysis) {
  using table_support::inputColumn;
  using table_support::resultColumn;
  using S = ValveSource;
  using Row = TableRowDraft;
  table_support::ColumnDescriptions<S> described = linkOpeningDescriptions<S>();
  table_support::appendDescriptions<S>(
      described,
      {
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Valve Type"), nullptr, {}, F::Choice),
              [](Row& row, const S& s) { appendEnumText(row.cells, int(s.record.type), valveTypeTexts()); }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Setting"), nullptr, {},
                                     F::None, false, 5),
                         [](Row& row, const S& s) {
                           // The four stored settings are passed together and the type decides
                           // which one is shown. A record can hold values for the other types as
                           // well, and these do not appear.
                           row.cells.append(valveSettingCell(s.record.type, s.record.setting_pressure_head_m,
                                                             s.record.setting_flow_m3_per_h,
                                                             s.record.setting_loss_coefficient,
                                                             s.record.setting_position_percent));
                         }),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Setting Curve"), nullptr, {}, F::Text),
              [](Row& row, const S& s) {
                // Two types refer to a curve, each in its own list. A GPV has nothing but the
                // curve, and its Setting cell is empty, while a PCV shows a position in percent
                // there and its characteristic curve here.
                if (s.record.type == model::HydraulicLinkValveType::GPV) {
                  row.cells.appendText(
                      referencedEntityId(s.network.curves_valve_headloss, s.record.head_loss_curve_uuid));
                } else if (s.record.type == model::HydraulicLinkValveType::PCV) {
                  row.cells.appendText(referencedEntityId(s.network.curves_valve_characteristic,
                                                          s.record.characteristic_curve_uuid));
                } else {
                  // For the remaining types a curve UUID still stored on the record is not looked
                  // up, so a curve that has no bearing on the valve's type is not shown.
                  row.cells.appendText(QString());
                }
              }),
          inputColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status Initial"), nullptr,
                                     {}, F::Choice),
                         [](Row& row, const S& s) {
                           // For valves 0 is "Active", 1 is "Open" and 2 is "Closed". This is not
                           // the order of the pipe statuses.
                           appendEnumText(
                               row.cells, int(s.record.initial_status),
                               {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Active")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Open")),
                                QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Closed"))});
                         }),
          table_support::numberColumn<S, entity_fields::kValveDiameter>(),
          inputColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Minor Loss"), nullptr, {}, F::Number),
              [](Row& row, const S& s) {
                row.cells.appendNumber(s.record.minor_loss_coefficient, 6, QString());
              }),
          table_support::resultNumberColumn<S, entity_fields::kLinkFlow<entity_fields::ValveResult>>(),
          table_support::resultNumberColumn<S, entity_fields::kLinkVelocity<entity_fields::ValveResult>>(),
          table_support::resultNumberColumn<S, entity_fields::kLinkHeadLoss<entity_fields::ValveResult>>(),
          resultColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status"), nullptr, {}, F::Choice),
              [](Row& row, const S& s) {
                row.cells.appendBool(s.result->open, table_support::kOpenText, table_support::kClosedText);
              }),
          resultColumn<S>(
              tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Regulating"), nullptr, {}, F::Choice),
              [](Row& row, const S& s) {
                // active is reported apart from open, as a Yes or No, so a row shows both whether
                // the valve is open and whether it is regulating.
                row.cells.appendBool(s.result->active, table_support::kYesText, table_support::kNoText);
              }),
          // The step's own type: a result of an older network state keeps its own setting kind.
          resultColumn<S>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Setting"), nullptr, {},
                                      F::None, true, 5),
                          [](Row& row, const S& s) {
                            // After an edit from PRV to FCV, for example, a result computed before
                            // it still shows a head in metres here, while the input Setting column
                            // already shows a flow. Using the record's type would read the wrong
                            // field of the result.
                            row.cells.append(valveSettingCell(
                                s.result->valve_type, s.result->setting_pressure_head_m,
                                s.result->setting_flow_m3_per_h, s.result->setting_loss_coefficient,
                                s.result->setting_position_percent));
                          }),
          table_support::referencedByControlDescription<S>(),
          linkQualityDescription<S>(analysis),
      });
  return described;
}

}  // namespace

// Takes the same steps as buildPipes with the valve lists, and the same rules hold: step may be
// null, and the row lambda must not outlive the call.
void HydraulicEntityTableModel::buildValves(const model::NetworkHydraulic& network,
                                            const simulation::HydraulicSimulationResult* step,
                                            const EntityKindMap& errorKinds,
                                            const EntityTextMap& errorToolTips) {
  const NodeIdLookup nodes = nodeIdLookup(network);
  TableRecordLookup<simulation::HydraulicSimulationResultLinkValve> results;
  if (step != nullptr) {
    results = TableRecordLookup<simulation::HydraulicSimulationResultLinkValve>(step->valves);
  }
  const LinkQuality quality =
      linkQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::valves);
  // The analysis is taken from the quality object that also serves the rows, so the heading of the
  // last column and its values belong to the same run.
  const table_support::ColumnDescriptions<ValveSource> described = valveDescriptions(quality.analysis);
  table_support::appendDescribedColumns(columns, described);
  const auto makers = table_support::cellMakers(described);

  const QList<model::HydraulicLinkValve>& records = network.links_valves;
  buildRows(
      records.size(),
      [&](qsizetype index, TableRowDraft& row) {
        const model::HydraulicLinkValve& valve = records.at(index);
        row.uuid = valve.uuid;
        // Set here for valve rows alone; the pipe and pump builders leave it untouched. It holds
        // the type of the record, which can differ from the type kept in the step's result.
        row.valveType = valve.type;
        const ValveSource source{valve, results.at(index, valve.uuid), quality.find(index, valve.uuid),
                                 network, &nodes};
        table_support::appendDescribedCells(row, makers, source);
      },
      errorKinds, errorToolTips);
}

}  // namespace velto::app
