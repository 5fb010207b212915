// JSON molecule documents (code 23): one document per molecule, one after another with
// nothing between them; a multi-conformer molecule is one document with its conformers.

#include <cstdint>
#include <memory>
#include <optional>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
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

using Rule = QZFormatBitsRule;

// Reads the next document into a single molecule, then perceives ring membership,
// aromaticity (model 2) and chirality.
bool ReadJSONGraphRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t) {
  if (!in.ReadJSONGraphMol(mol)) return false;
  QZAssignRingFlags(mol);
  QZAssignAromaticFlags(mol, AromaticityModel::Korvane, true, 0, false);
  QZPerceiveChirality(mol, false);
  return true;
}

// Perceives aromaticity as the flavor asks (model 2 by default), chirality and stereo
// from 3D coordinates, then writes the molecule (a multi-conformer molecule with all its
// conformers) with the flavor as document flags.
bool WriteJSONRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZApplyAromaticityFlavor(mol, flavor, AromaticityModel::Korvane, true, 0, false);
  QZPerceiveChirality(mol, false);
  QZ3DToStereoForWriting(mol, false, "QZWriteMolecule");
  if (mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>))
    return out.WriteJSONMCMol(static_cast<const QZMCMolBase&>(mol), flavor);
  return out.WriteJSONGraphMol(mol, flavor);
}

std::optional<bool> ReadJSONMolecule(qzmolistream& in, QZMCMolBase& mol) { return in.ReadJSONMCMol(mol); }

// The registered writer takes every conformer at once.
unsigned WriteJSONMolecule(qzmolostream& out, QZMCMolBase& mol) {
  const QZMolWriterFn write = QZGetFormatHandlers(QZFormat::JSON).write;
  const bool written = write(out, mol, out.GetFormatFlavor(QZFormat::JSON));
  out.GetStream().flush();
  return written ? QZWriteCode::Written : QZWriteCode::StreamNotValid;
}

std::unique_ptr<QZTokenizerBase> JSONTokenizer(std::uint32_t) { return std::make_unique<QZJSONTokenizer>(); }

constexpr QZFormatDescriptor kJSON{
    .code = QZFormat::JSON,
    .record = {"JavaScript Object Notation", {"json"}, true, true, QZGenericFlavor::PerceiveRings,
               QZMolJSONFlag::Default, Rule::AnyBits(), Rule::AnyBits(), false},
    .read = &ReadJSONGraphRecord,
    .write = &WriteJSONRecord,
    .tokenizer = &JSONTokenizer,
    .multiRead = QZMultiRead::Whole,
    .readWhole = &ReadJSONMolecule,
    .multiWrite = QZMultiWrite::Whole,
    .writeWhole = &WriteJSONMolecule,
};

[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kJSON);

}  // namespace

}  // namespace QZChem
