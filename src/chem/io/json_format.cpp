#include "chem/io/internal/json_format.h"

#include <string>

#include "chem/io/flavor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/write_molecule.h"
#include "chem/json/mol_json.h"
#include "chem/model/mc_mol.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/rings.h"
#include "system/type_id.h"

namespace QZChem {

namespace {

bool WriteText(qzmolostream& out, const std::string& text) {
  if (text.empty()) return false;
  return out.GetStream().write(text) == text.size();
}

}  // namespace

// SEAM: the JSON record tokenizer. Until it is in this tree, no JSON record is cut from
// a stream, and both reads find the input at its end.
bool qzmolistream::ReadJSONMCMol(QZMCMolBase&) { return false; }
bool qzmolistream::ReadJSONGraphMol(QZMolBase&) { return false; }

bool qzmolostream::WriteJSONMCMol(const QZMCMolBase& mol, unsigned flags) {
  return WriteText(*this, QZWriteMCMolJSONString(mol, flags));
}

bool qzmolostream::WriteJSONGraphMol(const QZMolBase& mol, unsigned flags) {
  return WriteText(*this, QZWriteGraphMolJSONString(mol, flags));
}

bool QZReadJSONGraphRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t) {
  if (!in.ReadJSONGraphMol(mol)) return false;
  QZAssignRingFlags(mol);
  QZAssignAromaticFlags(mol, AromaticityModel::Korvane, true, 0, false);
  QZPerceiveChirality(mol, false);
  return true;
}

bool QZWriteJSONRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZApplyAromaticityFlavor(mol, flavor, AromaticityModel::Korvane, true, 0, false);
  QZPerceiveChirality(mol, false);
  QZ3DToStereoForWriting(mol, false, "QZWriteMolecule");
  if (mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>))
    return out.WriteJSONMCMol(static_cast<const QZMCMolBase&>(mol), flavor);
  return out.WriteJSONGraphMol(mol, flavor);
}

}  // namespace QZChem
