#include "chem/io/internal/json_format.h"

#include <memory>
#include <string>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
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

// The next document of the stream, or null at its end. The stream keeps one tokenizer
// for all its documents (the tokenizer holds no state of the input between records).
std::unique_ptr<std::string> qzmolistream::ReadJSONRecord() {
  if (AtEndOfInput()) return nullptr;
  if (!jsonTokenizer_) jsonTokenizer_ = QZCreateTokenizer(QZFormat::JSON, 0);
  return jsonTokenizer_->ReadRecord(GetStream());
}

bool qzmolistream::ReadJSONMCMol(QZMCMolBase& mol) {
  const std::unique_ptr<std::string> record = ReadJSONRecord();
  return record && QZReadMCMolJSON(mol, record->c_str());
}

bool qzmolistream::ReadJSONGraphMol(QZMolBase& mol) {
  const std::unique_ptr<std::string> record = ReadJSONRecord();
  return record && QZReadGraphMolJSON(mol, record->c_str());
}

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
