// The guard against integer fields that gemmi's structure reading would overflow.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gemmi/cifdoc.hpp>

#include "chem/cif/internal/crystal_document.h"
#include "chem/cif/internal/gemmi_document.h"
#include "chem/cif/internal/mmcif_integer_range.h"

namespace QZChem {

namespace cif = gemmi::cif;

namespace {

// Whether the run of digits at the start of the text, after an optional sign, lies
// outside the int range.
bool IntegerRunOverflows(std::string_view value) {
  std::size_t i = 0;
  bool negative = false;
  // Only one sign is taken. The test on the size comes first, so an empty text is never indexed.
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  while (i < value.size() && value[i] == '0') ++i;
  // Leading zeros are already passed, so only significant digits are counted: "0002147483647" has
  // ten, not thirteen.
  const std::size_t start = i;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
  const std::size_t digits = i - start;
  // Both int limits have ten digits, so a shorter run fits and a longer one cannot. Text without
  // leading digits, such as "?" or ".", counts zero digits and passes.
  if (digits != 10) return digits > 10;
  const std::string_view run(value.data() + start, digits);
  // Two runs of ten digits compare as text just as they do as numbers. "-2147483648" passes,
  // "2147483648" does not.
  return run > (negative ? std::string_view("2147483648") : std::string_view("2147483647"));
}

// The operations an expression's ranges ("(1-60)", "1-3,7-9") stand for, which gemmi
// lists one by one; its numbers lie in the int range.
long long RangeOperations(std::string_view value) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  long long total = 0;
  for (std::size_t dash = value.find('-'); dash != std::string_view::npos; dash = value.find('-', dash + 1)) {
    // A dash is a range only between two digits. The tests for the ends of the text come first and
    // keep both neighbour lookups in bounds.
    if (dash == 0 || dash + 1 == value.size() || !digit(value[dash - 1]) || !digit(value[dash + 1])) continue;
    std::size_t begin = dash;
    while (begin > 0 && digit(value[begin - 1])) --begin;
    std::size_t end = dash + 1;
    while (end < value.size() && digit(value[end])) ++end;
    // IntegerFieldError calls this only after IntegerOverflows has passed the value, so std::stoll
    // cannot throw for a number out of range.
    const long long low = std::stoll(std::string(value.substr(begin, dash - begin)));
    const long long high = std::stoll(std::string(value.substr(dash + 1, end - dash - 1)));
    // Both ends count: "1-3,7-9" gives 3 + 3 = 6. A descending range adds nothing, and the ranges
    // of "(1-60)(61-88)" are summed to 88, not multiplied.
    if (high >= low) total += high - low + 1;
  }
  return total;
}

// More operations than any assembly has: the expression is refused rather than listed.
constexpr long long kMaxRangeOperations = 100000;

}  // namespace

IntegerItem IntegerItemOf(std::string_view tag) {
  // Values of these tags are tested on the number they begin with; what follows its digits is
  // ignored.
  static constexpr std::string_view kLeading[] = {
      "_atom_site.id",
      "_atom_site.label_seq_id",
      "_atom_site.auth_seq_id",
      "_atom_site.pdbx_formal_charge",
      "_atom_site.pdbx_tls_group_id",
      "_atom_site.pdbx_PDB_model_num",
      "_struct_conf.beg_auth_seq_id",
      "_struct_conf.end_auth_seq_id",
      "_struct_conf.pdbx_PDB_helix_class",
      "_struct_conf.pdbx_PDB_helix_length",
      "_struct_sheet_range.beg_auth_seq_id",
      "_struct_sheet_range.end_auth_seq_id",
      "_pdbx_struct_sheet_hbond.range_1_auth_seq_id",
      "_pdbx_struct_sheet_hbond.range_2_auth_seq_id",
      "_struct_conn.ptnr1_auth_seq_id",
      "_struct_conn.ptnr2_auth_seq_id",
      "_struct_conn.ptnr1_label_seq_id",
      "_struct_conn.ptnr2_label_seq_id",
      "_struct_mon_prot_cis.auth_seq_id",
      "_pdbx_struct_assembly.oligomeric_count",
      "_pdbx_sifts_xref_db.seq_id",
      "_pdbx_sifts_xref_db.unp_num",
      "_refine.ls_number_reflns_obs",
      "_exptl.crystals_number",
      "_reflns.number_obs",
      "_software.pdbx_ordinal",
      "_entity_poly_seq.num",
      "_struct_ref_seq.seq_align_beg",
      "_struct_ref_seq.seq_align_end",
      "_struct_ref_seq.db_align_beg",
      "_struct_ref_seq.db_align_end",
  };
  for (const std::string_view integer : kLeading)
    if (Cif::SameCifTag(tag, integer)) return IntegerItem::Leading;
  // An expression holds several numbers, so each of its digit runs has to be tested.
  if (Cif::SameCifTag(tag, "_pdbx_struct_assembly_gen.oper_expression")) return IntegerItem::EveryRun;
  return IntegerItem::None;
}

bool IntegerOverflows(IntegerItem kind, std::string_view value) {
  if (kind == IntegerItem::Leading) return IntegerRunOverflows(value);
  // A run is tested from its first digit, not again from its later ones. The dash in
  // "1-2147483648" follows a digit and is not taken as a sign, so the number after it is tested as
  // positive and overflows.
  if (kind == IntegerItem::EveryRun)
    for (std::size_t i = 0; i < value.size(); ++i)
      if ((i == 0 || value[i - 1] < '0' || value[i - 1] > '9') && IntegerRunOverflows(value.substr(i))) return true;
  return false;
}

// An empty result means the value is accepted. The overflow test has to stay first, as
// RangeOperations relies on it. "1-100000" is still accepted, "1-100001" is refused.
std::string IntegerFieldError(IntegerItem kind, std::string_view tag, std::string_view value) {
  if (IntegerOverflows(kind, value))
    return "value " + std::string(value) + " of " + std::string(tag) + " is outside the integer range";
  if (kind == IntegerItem::EveryRun && RangeOperations(value) > kMaxRangeOperations)
    return "value " + std::string(value) + " of " + std::string(tag) + " stands for more than " +
           std::to_string(kMaxRangeOperations) + " operations";
  return {};
}

void CheckIntegerRange(const cif::Block& block, std::size_t checkedItem, const std::string& checkedError) {
  for (std::size_t i = 0; i < block.items.size(); ++i) {
    const cif::Item& item = block.items[i];
    // The caller already holds the result for this item. It is thrown only when the walk gets
    // here, so an earlier bad item is still the one reported.
    if (i == checkedItem) {
      if (!checkedError.empty()) throw std::runtime_error(checkedError);
    } else if (item.type == cif::ItemType::Pair) {
      const std::string error = IntegerFieldError(IntegerItemOf(item.pair[0]), item.pair[0], item.pair[1]);
      if (!error.empty()) throw std::runtime_error(error);
    } else if (item.type == cif::ItemType::Loop && !item.loop.tags.empty()) {
      const std::vector<std::string>& tags = item.loop.tags;
      // Tags are classified once per column, not once per value, as IntegerItemOf searches a list.
      std::vector<IntegerItem> kinds(tags.size());
      bool any = false;
      for (std::size_t t = 0; t < tags.size(); ++t) any |= (kinds[t] = IntegerItemOf(tags[t])) != IntegerItem::None;
      // A loop without integer columns is left before its values are walked.
      if (!any) continue;
      for (std::size_t k = 0; k < item.loop.values.size(); ++k) {
        // Loop values lie row after row, so the remainder is the column: with 3 tags, value 7
        // belongs to column 1. The test for empty tags above rules out a division by zero.
        const IntegerItem kind = kinds[k % tags.size()];
        if (kind == IntegerItem::None) continue;
        const std::string error = IntegerFieldError(kind, tags[k % tags.size()], item.loop.values[k]);
        if (!error.empty()) throw std::runtime_error(error);
      }
    }
  }
}

// The index one past the last item matches none, so no item is skipped and the empty error is
// never looked at.
void QZCheckMMCIFIntegerRange(const cif::Block& block) { CheckIntegerRange(block, block.items.size(), {}); }

}  // namespace QZChem
