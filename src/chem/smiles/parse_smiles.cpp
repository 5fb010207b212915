/*
 * Parses SMILES text into a molecule and then settles its bond orders, either by copying the
 * written bond types or by Kekulé assignment. The string overloads pass through to the pointer
 * version, which does the work.
 */
#include "chem/smiles/parse_smiles.h"

#include <memory>

#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/perceived.h"
#include "chem/model/predicates.h"
#include "chem/perceive/counting.h"
#include "chem/perceive/kekule.h"
#include "chem/smiles/smiles_parser.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

constexpr const char* kWhere = "QZParseSmiles()";

}  // namespace

bool QZParseSmiles(QZMolBase& mol, const char* text, const QZSmilesParseOptions* options) {
  static const QZSmilesParseOptions kDefaults;
  const QZSmilesParseOptions& opts = options != nullptr ? *options : kDefaults;
  if (text == nullptr) return false;

  bool parsed = false;
  {
    QZSmilesParser parser(opts);
    parsed = parser.Parse(mol, text);
  }
  if (!parsed) {
    // Partly built molecules still get orders for the bonds they have.
    QZKekulize(mol);
    return false;
  }

  if (opts.keepAromaticBondOrders) {
    std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      QZBondBase* bond = bonds->Target();
      bond->SetOrder(static_cast<unsigned>(bond->GetIntType()));
    }
    // Aromatic bonds left at order 5 bring a warning, but the call still succeeds because the
    // caller asked for them.
    if (!opts.quiet && QZCountBonds(mol, QZHasOrder(5)) > 0)
      QZSystem::QZGlobalErrorHandler.Warning(
          "%s : molecule has bond(s) with incorrect bond order due to skipping kekulization!", kWhere);
    return true;
  }

  if (QZKekulize(mol)) {
    // Stereo is marked as perceived only here, after the orders are assigned; the other exits
    // leave these flags alone.
    mol.SetPerceived(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo, true);
    return true;
  }
  if (!opts.quiet) {
    QZSystem::QZGlobalErrorHandler.Warning("%s : unable to Kekulize SMILES:", kWhere);
    // The text goes in as an argument, not as the format, because SMILES may hold percent signs,
    // as in the ring closure "%10".
    QZSystem::QZGlobalErrorHandler.Warning("%s", text);
  }
  return false;
}

bool QZParseSmiles(QZMolBase& mol, const std::string& text, const QZSmilesParseOptions* options) {
  return QZParseSmiles(mol, text.c_str(), options);
}

bool QZParseSmiles(QZMolBase& mol, const std::string& text, bool keepAromaticBondOrders, bool strict) {
  // The values are positional, so they must follow the order of the struct's fields.
  const QZSmilesParseOptions options{keepAromaticBondOrders, strict, false, false};
  return QZParseSmiles(mol, text.c_str(), &options);
}

}  // namespace QZChem
