// Lays out molecules read from SMILES and prints their 2D coordinates.
//
//   layout_coords [--stereo] [--macrocycles] < file.smi
//
// Reads one SMILES per line (anything after the first space or tab is ignored) and
// prints one line per input line, tab-separated:
//
//   line number, microseconds spent in the layout, atom count, then for each atom
//   "Z,x,y" separated by ';', then each bond as "i-j" (0-based atom positions) separated
//   by ';'
//
// A line that does not parse prints the line number and "error".
//
// With --macrocycles the layout draws large rings on hexagon outlines; a molecule whose
// macrocycle layout fails prints the line number, "error" and why the first such ring
// system failed.
//
// With --stereo the drawing is then checked and repaired as writers have it done
// (QZLayout2DWithStereoCheck, step by step), the atoms and bonds above describe the
// repaired drawing, and four fields follow: the atoms as first drawn (as above), whether
// the stereocentre repair moved an atom (1 or 0), whether the cis/trans repair did, and
// whether both kinds of stereo are drawn right in the end.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "chem/depict/layout_2d.h"
#include "chem/depict/macrocycle_layout.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_merge.h"
#include "chem/model/predicates.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/stereo_depiction.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;

// The atoms as "Z,x,y" items joined by ';', in iteration order.
std::string AtomText(const QZMolBase& mol) {
  std::string atoms;
  char buffer[96];
  for (std::unique_ptr<QZAtomIter> it(mol.GetAtoms()); it->IsValid(); it->Next()) {
    double xyz[3];
    mol.GetCoords(it->Target(), xyz);
    std::snprintf(buffer, sizeof buffer, "%s%u,%.5f,%.5f", atoms.empty() ? "" : ";", it->Target()->GetAtomicNum(),
                  xyz[0], xyz[1]);
    atoms += buffer;
  }
  return atoms;
}

// Runs one repair when its check fails; true when it moved an atom.
bool RepairMoves(QZMolBase& mol, bool (*check)(const QZMolBase&), bool (*repair)(QZMolBase&), bool& right) {
  right = check(mol);
  if (right) return false;
  const std::string before = AtomText(mol);
  right = repair(mol);
  return AtomText(mol) != before;
}

// Why the macrocycle layout fails on the molecule: the outcome of the first ring system
// with a large ring that is not laid out.
const char* MacrocycleFailure(const QZMolBase& mol) {
  QZGraphMol copy(mol);
  QZAssignRingFlags(*copy);
  std::vector<int> systems(copy->GetMaxAtomIdx(), 0);
  const unsigned count = QZDetermineRingSystems(*copy, systems.data());
  QZPartPredT<QZAtomBase> inSystem(systems.data(), copy->GetMaxAtomIdx());
  for (unsigned i = 1; i <= count; ++i) {
    QZGraphMol system(1);
    inSystem.SetPart(static_cast<int>(i));
    std::vector<unsigned> origin(copy->GetMaxAtomIdx(), 0);
    QZCopyMoleculeSubset(*system, *copy, inSystem, false, false, nullptr, nullptr, origin.data());
    if (!QZHasMacrocycle(*system, 9)) continue;
    for (std::unique_ptr<QZAtomIter> it(system->GetAtoms()); it->IsValid(); it->Next())
      it->Target()->SetMapIdx(origin[it->Target()->GetIdx()]);
    const QZMacrocycleOutcome outcome = QZLayoutMacrocycleOutcome(*system, &*copy);
    if (outcome != QZMacrocycleOutcome::Done) return QZMacrocycleOutcomeName(outcome);
  }
  return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
  bool stereo = false, macrocycles = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    stereo = stereo || arg == "--stereo";
    macrocycles = macrocycles || arg == "--macrocycles";
  }
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  std::string line;
  for (unsigned n = 1; std::getline(std::cin, line); ++n) {
    const std::string smiles = line.substr(0, line.find_first_of(" \t"));
    QZGraphMolecule mol;
    if (smiles.empty() || !QZReadSmiles(mol, smiles)) {
      std::printf("%u\terror\n", n);
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool ok = QZGenerate2DCoords(mol, macrocycles);
    const auto stop = std::chrono::steady_clock::now();
    if (!ok) {
      std::printf("%u\terror\t%s\n", n, macrocycles ? MacrocycleFailure(mol) : "");
      continue;
    }
    std::string extra;
    if (stereo) {
      const std::string first = AtomText(mol);
      bool atomsRight = false, bondsRight = false;
      const bool atomMoved =
          RepairMoves(mol, QZHasCorrectAtomStereoDepiction, QZRepairAtomStereoDepiction, atomsRight);
      const bool bondMoved =
          RepairMoves(mol, QZHasCorrectBondStereoDepiction, QZRepairBondStereoDepiction, bondsRight);
      extra = "\t" + first + "\t" + (atomMoved ? "1" : "0") + "\t" + (bondMoved ? "1" : "0") + "\t" +
              (atomsRight && bondsRight ? "1" : "0");
    }
    std::unordered_map<const QZAtomBase*, unsigned> position;
    for (std::unique_ptr<QZAtomIter> it(mol.GetAtoms()); it->IsValid(); it->Next())
      position.emplace(it->Target(), static_cast<unsigned>(position.size()));
    const std::string atoms = AtomText(mol);
    std::string bonds;
    char buffer[96];
    for (std::unique_ptr<QZBondIter> it(mol.GetBonds()); it->IsValid(); it->Next()) {
      std::snprintf(buffer, sizeof buffer, "%s%u-%u", bonds.empty() ? "" : ";", position[it->Target()->GetBeginAtom()],
                    position[it->Target()->GetEndAtom()]);
      bonds += buffer;
    }
    const double micros = std::chrono::duration<double, std::micro>(stop - start).count();
    std::printf("%u\t%.2f\t%zu\t%s\t%s%s\n", n, micros, position.size(), atoms.c_str(), bonds.c_str(), extra.c_str());
  }
  return 0;
}
