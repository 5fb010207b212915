// Prints the ring systems of molecules read from SMILES as the ring templates see them:
// the template key, and the normalised system in its canonical atom order with the
// drawing the polygon rules give it. scripts/make_ring_templates.py builds the template
// table from this output.
//
//   ring_system_keys < file.smi
//
// Reads one SMILES per line (anything after the first space or tab is ignored) and
// prints one line per ring system, tab-separated:
//
//   line number, key, template index (-1 when none), atom count, bonds "i-j" ("i=j" for
//   a double bond) separated by ';' (positions in canonical order), polygon drawing "x,y"
//   per atom separated by ';', per atom the number of its substituents in the input
//   molecule, ','-separated, and the sketch of the system alone (ring_system_sketch.h,
//   without substituents) as "x,y" per atom separated by ';'
//
// A system that keeps a cis/trans ring double bond in a ring of more than 7 atoms gets a
// second line for its stereo key (flavour 80), with a ninth field: its cis/trans bonds
// as "n1-b-e-n2:value" (3 cis, 4 trans) for every pair of other neighbours n1 and n2 of
// the bond's ends b and e, separated by ';'; its sketch keeps them.
//
// A line that does not parse prints the line number and "error".

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "chem/depict/layout_overlap.h"
#include "chem/depict/layout_place.h"
#include "chem/depict/layout_records.h"
#include "chem/depict/layout_rings.h"
#include "chem/depict/ring_system_sketch.h"
#include "chem/depict/ring_templates.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_merge.h"
#include "chem/model/predicates.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/rings.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;

// The polygon rules alone, without ready-made ring geometry.
void DrawWithPolygons(QZMolBase& mol) {
  QZAssignRingFlags(mol);
  QZ2DLayout layout(mol);
  if (layout.Atoms().empty()) return;
  const unsigned root = layout.Atoms().front()->GetIdx();
  QZInit2DBondRecords(layout);
  QZLabel2DTree(layout, root, 1, 1);
  QZPlace2DRings(layout);
  QZAssignNeighbourAngles(layout);
  QZCheck2DDoubleBondStereo(layout);
  layout.Atom(root).x = 0.0f;
  layout.Atom(root).y = 0.0f;
  QZResolve2DOverlaps(layout, root, 1.0f, 0.0f);
  QZWrite2DCoords(layout);
}

// Points as "x,y" items joined by ';'.
std::string XYText(const std::vector<double>& xy) {
  std::string out;
  char buffer[64];
  for (std::size_t k = 0; k + 1 < xy.size(); k += 2) {
    std::snprintf(buffer, sizeof buffer, "%s%.5f,%.5f", out.empty() ? "" : ";", xy[k], xy[k + 1]);
    out += buffer;
  }
  return out;
}

// The neighbours of atom a other than atom b.
std::vector<QZAtomBase*> Others(const QZAtomBase& a, const QZAtomBase& b) {
  std::vector<QZAtomBase*> out;
  for (std::unique_ptr<QZAtomIter> it(a.GetAtoms()); it->IsValid(); it->Next())
    if (it->Target() != &b) out.push_back(it->Target());
  return out;
}

// Prints the normalised system in canonical order: key, index, atoms, bonds (a double
// bond as "i=j"), polygon drawing, substituents, and for a stereo key its cis/trans
// bonds as "n1-b-e-n2:value" (3 cis, 4 trans) over their ends' first other neighbours.
void PrintNormalised(unsigned line, const std::vector<const QZAtomBase*>& sources, QZMolBase& copy,
                     const std::string& key, int index, bool stereo) {
  QZCanonicalizeAtomOrder(copy);
  std::vector<QZAtomBase*> atoms;
  for (std::unique_ptr<QZAtomIter> it(copy.GetAtoms()); it->IsValid(); it->Next()) atoms.push_back(it->Target());
  std::string subs;
  for (const QZAtomBase* a : atoms) {
    const QZAtomBase* source = sources[a->GetMapIdx()];
    const int extra = static_cast<int>(source->GetExplicitDegree()) - static_cast<int>(a->GetExplicitDegree());
    subs += (subs.empty() ? "" : ",") + std::to_string(extra);
  }
  std::vector<unsigned> position(copy.GetMaxAtomIdx(), 0);
  for (unsigned k = 0; k < atoms.size(); ++k) position[atoms[k]->GetIdx()] = k;
  std::string bonds;
  std::string cisTrans;
  for (std::unique_ptr<QZBondIter> it(copy.GetBonds()); it->IsValid(); it->Next()) {
    QZBondBase& bond = *it->Target();
    QZAtomBase* b = bond.GetBeginAtom();
    QZAtomBase* e = bond.GetEndAtom();
    bonds += bonds.empty() ? "" : ";";
    bonds += std::to_string(position[b->GetIdx()]) + (bond.GetOrder() == 2 ? "=" : "-") +
             std::to_string(position[e->GetIdx()]);
    if (!stereo || bond.GetOrder() != 2 || !bond.HasStereoSpecified(64)) continue;
    // Every pair of the ends' other neighbours, so that two of one end come out on
    // either side of the bond.
    for (QZAtomBase* n1 : Others(*b, *e))
      for (QZAtomBase* n2 : Others(*e, *b)) {
        cisTrans += cisTrans.empty() ? "" : ";";
        cisTrans += std::to_string(position[n1->GetIdx()]) + "-" + std::to_string(position[b->GetIdx()]) + "-" +
                    std::to_string(position[e->GetIdx()]) + "-" + std::to_string(position[n2->GetIdx()]) + ":" +
                    std::to_string(bond.GetStereo({n1, n2}, 64));
      }
  }
  QZGraphMol drawn(copy);
  DrawWithPolygons(*drawn);
  QZ2DSketch sketch;
  sketch.atoms = static_cast<unsigned>(atoms.size());
  for (std::unique_ptr<QZAtomIter> it(drawn->GetAtoms()); it->IsValid(); it->Next()) {
    double p[3];
    drawn->GetCoords(it->Target(), p);
    sketch.xy.push_back(p[0]);
    sketch.xy.push_back(p[1]);
  }
  const std::string xy = XYText(sketch.xy);
  for (std::unique_ptr<QZBondIter> it(copy.GetBonds()); it->IsValid(); it->Next()) {
    QZBondBase& bond = *it->Target();
    QZAtomBase* b = bond.GetBeginAtom();
    QZAtomBase* e = bond.GetEndAtom();
    sketch.bonds.push_back({position[b->GetIdx()], position[e->GetIdx()]});
    if (!stereo || bond.GetOrder() != 2 || !bond.HasStereoSpecified(64)) continue;
    for (QZAtomBase* n1 : Others(*b, *e))
      for (QZAtomBase* n2 : Others(*e, *b)) {
        const unsigned value = bond.GetStereo({n1, n2}, 64);
        if (value == 3 || value == 4)
          sketch.cisTrans.push_back({position[n1->GetIdx()], position[b->GetIdx()], position[e->GetIdx()],
                                     position[n2->GetIdx()], value == 3});
      }
  }
  QZImprove2DSketch(sketch, false);
  std::printf("%u\t%s\t%d\t%zu\t%s\t%s\t%s\t%s", line, key.c_str(), index, atoms.size(), bonds.c_str(), xy.c_str(),
              subs.c_str(), XYText(sketch.xy).c_str());
  if (stereo) std::printf("\t%s", cisTrans.c_str());
  std::printf("\n");
}

// One line for the system's key, and one more for its stereo key when a cis/trans ring
// double bond of a ring larger than 7 survives the normalisation.
void PrintSystem(unsigned line, QZMolBase& mol, QZMolBase& copy, const std::vector<unsigned>& origin) {
  std::vector<const QZAtomBase*> sources(mol.GetMaxAtomIdx(), nullptr);
  for (std::unique_ptr<QZAtomIter> it(mol.GetAtoms()); it->IsValid(); it->Next())
    sources[it->Target()->GetIdx()] = it->Target();
  for (std::unique_ptr<QZAtomIter> it(copy.GetAtoms()); it->IsValid(); it->Next())
    it->Target()->SetMapIdx(origin[it->Target()->GetIdx()]);
  QZGraphMol stereoCopy(copy);
  std::string key;
  const int index = QZFindRingTemplate(copy, key);
  PrintNormalised(line, sources, copy, key, index, false);
  // The stereo key as the look-up writes it: every atom carbon, flavour 80.
  if (!QZNormalizeRingSystemBonds(*stereoCopy)) return;
  QZNormalizeRingSystemAtoms(*stereoCopy);
  if (QZNitrogenToCarbon(*stereoCopy)) QZAllAtomsToCarbon(*stereoCopy);
  std::string stereoKey;
  QZWriteSmiles(stereoKey, *stereoCopy, 80);
  PrintNormalised(line, sources, *stereoCopy, stereoKey, QZLookupRingTemplate(stereoKey), true);
}

}  // namespace

int main() {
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
    QZAssignRingFlags(mol);
    const unsigned bound = mol.GetMaxAtomIdx();
    std::vector<int> systems(bound, 0);
    const unsigned count = QZDetermineRingSystems(mol, systems.data());
    QZPartPredT<QZAtomBase> inSystem(systems.data(), bound);
    std::vector<unsigned> origin(bound, 0);
    for (unsigned i = 1; i <= count; ++i) {
      QZGraphMol copy(1);
      inSystem.SetPart(static_cast<int>(i));
      QZCopyMoleculeSubset(*copy, mol, inSystem, false, false, nullptr, nullptr, origin.data());
      PrintSystem(n, mol, *copy, origin);
    }
  }
  return 0;
}
