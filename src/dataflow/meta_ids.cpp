/*
 * Answers questions about metadata ids by masking their bits and searching short constant lists,
 * and builds the two tables from id to name. The mask functions return a mask instead of a yes or
 * no, with 0 where no rule applies. Each table is built on first use, mostly from ordered lists in
 * which the position of a name gives its number, so the order of the names is part of the data.
 * The numbers must agree with the constant lists in the header, which refer to groups and to
 * single ids by value.
 */
#include "dataflow/meta_ids.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace QZDataFlow {

namespace {

// Keeps the group and subgroup bytes and drops the entry number: 0x06020002 becomes 0x06020000.
constexpr std::uint32_t kGroupBits = 0xFFFF0000;

// Compares whole ids, so a caller that wants to match a group has to mask the id first.
bool Contains(std::span<const std::uint32_t> ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

using NameMap = std::map<std::uint32_t, std::string_view>;

// The names of a 16-bit group, numbered 1, 2, 3, ... in order.
void AddGroup(NameMap& names, std::uint32_t group, std::initializer_list<std::string_view> list) {
  std::uint32_t number = 0;
  // The number goes up before it is used, so the first name gets group | 1 and the seventh name of
  // 0x04000000 gets 0x04000007. A name put in the middle would shift the ids of all names after
  // it, so a new one belongs at the end. emplace keeps an entry that already exists, so listing a
  // group twice would not replace its earlier names.
  for (const std::string_view name : list) names.emplace(group | ++number, name);
}

NameMap BuildMetaIdNames() {
  NameMap names;
  // The ids of this group and of the next one can carry text values, as both groups are in
  // QZMetaStringAttributeGroups.
  AddGroup(names, 0x02000000, {"Annotation.Description", "Annotation.Author", "Annotation.Comments"});
  AddGroup(names, 0x03000000, {"Source.ID", "Source.JobID", "Source.ServiceID", "Source.Version", "Source.Query"});
  // "Flags.ID" has to stay first, because QZRecordUniqueFlags refers to it by its number,
  // 0x04000001.
  AddGroup(names, 0x04000000,
           {"Flags.ID", "Flags.Deprecated", "Flags.Range", "Flags.Categorical", "Flags.Ordinal", "Flags.Invalid",
            "Flags.Readonly", "Flags.DoNotSave", "Flags.Independent", "Flags.Experimental", "Flags.Calculated",
            "Flags.SDData", "Flags.GenericData", "Flags.PDBData", "Flags.UserCreated", "Flags.Optional",
            "Flags.Predicted"});
  AddGroup(names, 0x05000000,
           {"Hints.Image", "Hints.Image_SVG", "Hints.Image_PNG", "Hints.Image_JPG", "Hints.Date", "Hints.URL",
            "Hints.ImageURL", "Hints.LargerValuesBetter", "Hints.SmallerValuesBetter", "Hints.ShardID"});
  // "Hints.Chem.PrimaryMol" has to stay first as well: QZRecordUniqueFlags holds it as 0x05010001.
  // The subgroup byte keeps these ids apart from the plain hints, so both lists can count from 1.
  AddGroup(names, 0x05010000,
           {"Hints.Chem.PrimaryMol",      "Hints.Chem.SMILES",          "Hints.Chem.SMARTS",
            "Hints.Chem.Protein",         "Hints.Chem.Receptor",        "Hints.Chem.Conformer",
            "Hints.Chem.Reaction",        "Hints.Chem.Markush",         "Hints.Chem.FingerPrint",
            "Hints.Chem.SelectivityTarget", "Hints.Chem.PrimaryTarget", "Hints.Chem.Ligand",
            "Hints.Chem.Query",           "Hints.Chem.MolReference",    "Hints.Chem.ProteinSequence",
            "Hints.Chem.DNASequence",     "Hints.Chem.RNASequence",     "Hints.Chem.InChi",
            "Hints.Chem.InChiKey",        "Hints.Chem.TesmarMolURL",    "Hints.Chem.ChemicalName",
            "Hints.Chem.RotorOffsetCompression", "Hints.Chem.GraphMol", "Hints.Chem.Virtual",
            "Hints.Chem.VirtualID",       "Hints.Chem.CXSMILES"});
  AddGroup(names, 0x06000000,
           {"Display.Hidden", "Display.AsMean", "Display.AsRange", "Display.Precision1", "Display.Precision2",
            "Display.Precision3", "Display.Precision4", "Display.PreferLog", "Display.ColorBy", "Display.MarkerBy",
            "Display.SizeBy", "Display.XAxis", "Display.YAxis", "Display.Rating", "Display.HiddenFrom3D",
            "Display.HiddenFromSpreadsheet", "Display.HiddenFromPlot", "Display.HiddenFromTileView",
            "Display.HiddenByDefault"});
  AddGroup(names, 0x06010000, {"Display.Chem.AsDepiction"});
  // The group with integer values, where "Display.Values.Precision" is 0x06020002. The two display
  // groups before it are in no value list, so their ids take no attribute.
  AddGroup(names, 0x06020000, {"Display.Values.Priority", "Display.Values.Precision"});
  // The relations keep the numbers they were given; 1, 6 and 11 name nothing.
  for (const auto& [number, name] : std::initializer_list<std::pair<std::uint32_t, std::string_view>>{
           {2, "Relations.ErrorsFor"},
           {3, "Relations.ChildOf"},
           {4, "Relations.UnitsFor"},
           {5, "Relations.DetailsFor"},
           {7, "Relations.MeanFor"},
           {8, "Relations.GroupID"},
           {9, "Relations.ReplacedBy"},
           {10, "Relations.AppliesTo"},
           {12, "Relations.CommentFor"},
           {13, "Relations.MeasurementUpperLimitFor"},
           {14, "Relations.MeasurementLowerLimitFor"},
           {15, "Relations.QualifierFor"},
           {16, "Relations.SplitFrom"}})
    names.emplace(0x07000000 | number, name);
  // The group test compares 16 bits, so being under the relations does not make these ids take
  // text: 0x07010001 masks to 0x07010000, which QZMetaStringAttributeGroups has to list beside
  // 0x07000000.
  AddGroup(names, 0x07010000,
           {"Relations.Chem.MolDataFor", "Relations.Chem.ConfDataFor", "Relations.Chem.AtomDataFor",
            "Relations.Chem.BondDataFor", "Relations.Chem.LigandFor", "Relations.Chem.ReceptorFor",
            "Relations.Chem.QueryFor"});
  // From here to 0x08150000 each kind of unit has its own subgroup, but exclusivity looks at the
  // top byte alone. A concentration therefore replaces a length just as it replaces another
  // concentration.
  AddGroup(names, 0x08010000,
           {"Units.Concentration.M", "Units.Concentration.mM", "Units.Concentration.uM", "Units.Concentration.nM",
            "Units.Concentration.mg_per_kg", "Units.Concentration.ng_per_ml", "Units.Concentration.ppm",
            "Units.Concentration.ppb"});
  AddGroup(names, 0x08020000,
           {"Units.Energy.Cal", "Units.Energy.kCal", "Units.Energy.J", "Units.Energy.kJ", "Units.Energy.Hartree",
            "Units.Energy.eV", "Units.Energy.kCal_per_mol", "Units.Energy.kJ_per_mol", "Units.Energy.kT",
            "Units.Energy.RT"});
  AddGroup(names, 0x08030000,
           {"Units.Length.m", "Units.Length.mm", "Units.Length.um", "Units.Length.nm", "Units.Length.Ang",
            "Units.Length.Bohr"});
  AddGroup(names, 0x08040000,
           {"Units.Time.s", "Units.Time.ms", "Units.Time.us", "Units.Time.ns", "Units.Time.ps", "Units.Time.fs",
            "Units.Time.days", "Units.Time.min", "Units.Time.hours"});
  AddGroup(names, 0x08050000,
           {"Units.Mass.kg", "Units.Mass.g", "Units.Mass.mg", "Units.Mass.ug", "Units.Mass.ng", "Units.Mass.Da"});
  AddGroup(names, 0x08060000,
           {"Units.Volume.l", "Units.Volume.ml", "Units.Volume.ul", "Units.Volume.nl", "Units.Volume.A3"});
  AddGroup(names, 0x08070000,
           {"Units.Frequency.Hz", "Units.Frequency.kHz", "Units.Frequency.MHz", "Units.Frequency.GHz",
            "Units.Frequency.THz", "Units.Frequency.Recip_cm"});
  AddGroup(names, 0x08080000, {"Units.Temp.C", "Units.Temp.F", "Units.Temp.K"});
  AddGroup(names, 0x08090000, {"Units.Entropy.kCal_per_mol_K", "Units.Entropy.kJ_per_mol_K"});
  AddGroup(names, 0x080A0000, {"Units.Velocity.m_per_s", "Units.Velocity.A_per_ps"});
  AddGroup(names, 0x080B0000,
           {"Units.Density.e_per_A3", "Units.Density.n_per_A3", "Units.Density.item_per_m3",
            "Units.Density.item_per_cm3"});
  AddGroup(names, 0x080C0000, {"Units.Amount.Mol", "Units.Amount.Item"});
  AddGroup(names, 0x080D0000, {"Units.Charge.Coulomb", "Units.Charge.PlanckCharge"});
  AddGroup(names, 0x080E0000, {"Units.Angle.rad", "Units.Angle.deg"});
  AddGroup(names, 0x080F0000,
           {"Units.Force.N", "Units.Force.dyn", "Units.Force.H_per_Bohr", "Units.Force.eV_per_A",
            "Units.Force.kJ_per_mol_rad", "Units.Force.kJ_per_mol_nm", "Units.Force.kJ_per_mol_A",
            "Units.Force.kCal_per_mol_rad", "Units.Force.kCal_per_mol_nm", "Units.Force.kCal_per_mol_A"});
  // The subgroup bytes are hexadecimal, so 0x10 follows 0x0F here.
  AddGroup(names, 0x08100000, {"Units.Power.W"});
  AddGroup(names, 0x08110000, {"Units.Current.A", "Units.Current.mA", "Units.Current.uA"});
  AddGroup(names, 0x08120000, {"Units.ElectricalPotential.V"});
  AddGroup(names, 0x08130000, {"Units.MagneticField.T", "Units.MagneticField.G"});
  AddGroup(names, 0x08140000,
           {"Units.Pressure.Pa", "Units.Pressure.kPa", "Units.Pressure.bar", "Units.Pressure.atm",
            "Units.Pressure.mmHg", "Units.Pressure.tor"});
  AddGroup(names, 0x08150000, {"Units.DipoleMoment.D", "Units.DipoleMoment.statCm"});
  // The group with double values: the lower limit is 0x09000001 and the upper one 0x09000002.
  AddGroup(names, 0x09000000, {"Limits.Lower", "Limits.Upper"});
  // This group is in no value list and is not exclusive, so both ids act as plain flags and can be
  // held together.
  AddGroup(names, 0x0A000000, {"Constraints.AllowedValues", "Constraints.Limits"});
  return names;
}

}  // namespace

// Both sides are masked, so an entry may be any id of the group it stands for. An empty list
// accepts nothing.
bool QZMetaGroupAccepts(std::span<const std::uint32_t> groups, std::uint32_t id) {
  return std::any_of(groups.begin(), groups.end(),
                     [id](std::uint32_t group) { return (id & kGroupBits) == (group & kGroupBits); });
}

std::uint32_t QZMetaGroupMask(std::uint32_t id) {
  // This test has to come first: 0x08000000 would pass the next one too and get the mask that
  // clears all units.
  if (Contains(QZMetaExclusiveFlagGroups, id)) return 0xFFFFFFFF;
  // The id is cut to its top byte, so 0x08010003 is found as 0x08000000 while 0x04000007 becomes
  // 0x04000000 and gives 0. An exclusive group therefore has to be listed with its low 24 bits
  // zero; a subgroup such as 0x05010000 would never match here.
  if (!Contains(QZMetaExclusiveFlagGroups, id & 0xFF000000)) return 0;
  return 0xFF000000;
}

// The whole id counts: 0x05010001 gives all ones and its neighbour 0x05010002 gives 0. The
// record-level "Flags.ID", 0x01000001, is a different id and gives 0 too.
std::uint32_t QZRecordUniqueFlagMask(std::uint32_t id) { return Contains(QZRecordUniqueFlags, id) ? 0xFFFFFFFF : 0; }

const std::map<std::uint32_t, std::string_view>& QZMetaIdNames() {
  // Built once, at the first call, so it can also be used while other static objects are being set
  // up. The names are views of string literals and stay valid as long as the program runs.
  static const NameMap names = BuildMetaIdNames();
  return names;
}

const std::map<std::uint32_t, std::string_view>& QZRecordMetaIdNames() {
  static const NameMap names = [] {
    NameMap record;
    // A table of its own, because the name "Flags.ID" also belongs to 0x04000001 in the other one;
    // a name alone does not tell which id is meant.
    AddGroup(record, 0x01000000, {"Flags.ID", "Flags.Annotation", "Flags.IsSchema"});
    return record;
  }();
  return names;
}

}  // namespace QZDataFlow
