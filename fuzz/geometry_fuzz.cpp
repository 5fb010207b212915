// libFuzzer target for perception from coordinates: atoms built from the bytes
// (elements, coordinates that may be NaN, infinite or huge, residue fields) go through
// the neighbour search, link bonds, connectivity, ring flags, bond orders, formal
// charges, the net charge, implicit hydrogen counts, secondary structure, MacroModel atom
// types, atom and bond stereo from the coordinates (3D, then the bond form again on 2D),
// 2D hydrogen placement and the distance and angle helpers. Nothing may crash, hang, leak
// or upset the sanitizers.
//
// Byte 0 picks the neighbour-search cutoff and method, the alternate-location check of
// connectivity (bit 4), and (bit 5) both the force switch of secondary structure and
// whether bond stereo takes a mask shorter than the bond list; then 8 bytes per atom:
// element, three coordinate bytes, a coordinate mode byte (bits 0-5: per axis, a
// small value, a special value or a large value), residue, atom name, and a flags byte
// (alternate location, model, fragment, partial charge).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "chem/model/geometry.h"
#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"
#include "chem/perceive/bond_orders_3d.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/formal_charges.h"
#include "chem/perceive/hydrogens_2d.h"
#include "chem/perceive/implicit_hydrogens.h"
#include "chem/perceive/macromodel_types.h"
#include "chem/perceive/nearest_nbrs.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/secondary_structure.h"
#include "chem/perceive/stereo_3d.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;

constexpr std::size_t kAtomBytes = 8;
constexpr std::size_t kMaxAtoms = 300;

double Coordinate(std::uint8_t value, unsigned mode) {
  static const double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    1e30,
                                    -3e38,
                                    4e38,
                                    1e-30,
                                    0.0};
  switch (mode) {
    case 0:
    case 1:
      return (static_cast<int>(value) - 128) * 0.05;  // a dense cluster: many bonds
    case 2:
      return kSpecial[value % 8];
    default:
      return (static_cast<int>(value) - 128) * 1e7;
  }
}

double Cutoff(std::uint8_t byte) {
  static const double kCutoffs[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e-30, 1e30,
                                    std::numeric_limits<double>::infinity()};
  return byte < 6 ? kCutoffs[byte] : byte * 0.02;
}

void Drain(QZNbrsIter* iter) {
  std::unique_ptr<QZNbrsIter> owned(iter);
  if (owned == nullptr) return;
  for (; owned->IsValid(); owned->Next()) (void)owned->Target()->dist2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  if (size == 0) return 0;
  static const char* const kResidues[] = {"GLY", "CYS", "HOH", " FE", "FE2", "PRO", "SO4", "OCT", "LIG", " ZN"};
  static const char* const kNames[] = {" N  ", " CA ", " C  ", " O  ", " SG ", "FE  ", " CB ", " CD "};
  static const unsigned kElements[] = {1, 6, 6, 6, 7, 8, 8, 9, 15, 16, 17, 26, 30, 35, 53, 5, 34, 33, 11, 0, 2, 118, 200};

  const std::uint8_t control = data[0];
  QZGraphMolecule mol;
  std::vector<QZAtomBase*> atoms;
  for (std::size_t at = 1; at + kAtomBytes <= size && atoms.size() < kMaxAtoms; at += kAtomBytes) {
    const std::uint8_t* a = data + at;
    QZAtomBase* atom = mol.NewAtom(kElements[a[0] % std::size(kElements)]);
    const double xyz[3] = {Coordinate(a[1], a[4] & 3), Coordinate(a[2], (a[4] >> 2) & 3),
                           Coordinate(a[3], (a[4] >> 4) & 3)};
    mol.SetCoords(atom, xyz);
    if (a[5] % 11 != 10) {
      QZResidue residue;
      residue.SetName(kResidues[a[5] % 10]);
      residue.SetResidueNumber(a[5] / 11);
      residue.SetAltLoc(" AB"[a[7] % 3]);
      residue.SetModelNumber((a[7] >> 2) & 1);
      residue.SetFragmentNumber((a[7] >> 3) & 1);
      residue.SetInsertCode((a[7] & 0x20) ? 'A' : ' ');
      QZAtomSetResidue(*atom, residue);
    }
    atom->SetName(kNames[a[6] % 8]);
    if (a[7] & 0x40) atom->SetPartialCharge((static_cast<int>(a[6]) - 128) * 0.1);
    atoms.push_back(atom);
  }
  mol.SetDimension(3);

  Drain(QZGetNearestNbrs(mol, Cutoff(control), control >> 6));
  if (std::unique_ptr<QZNearestNbrsImpl> hash = QZNewNearestNbrs(mol, Cutoff(control % 32 + 6))) {
    const float point[3] = {0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
    Drain(hash->GetNbrs(point));
    Drain(hash->GetNbrs(mol));
  }
  for (std::size_t i = 0; i + 1 < atoms.size() && i < 8; i += 2) QZFormLinkBond(atoms[i], atoms[i + 1], mol);

  QZDetermineConnectivity(mol, (control & 16) != 0);
  QZAssignRingFlags(mol);
  QZAssignBondOrdersFromGeometry(mol);
  QZAssignFormalChargesFromValence(mol);
  (void)QZNetCharge(mol);
  (void)QZHasPartialCharges(mol);
  QZClearMMCIFSpecBondFlags(mol);
  QZAssignImplicitHydrogenCounts(mol);
  QZPerceiveSecondaryStructure(mol, (control & 32) != 0);
  QZPerceiveSecondaryStructure(mol, false);
  QZAssignMacroModelTypes(mol);
  if (atoms.size() >= 4) {
    (void)QZGetDistance(mol, atoms[0], atoms[1]);
    (void)QZAngle(mol, atoms[0], atoms[1], atoms[2]);
    (void)QZAbsDihedral(mol, atoms[0], atoms[1], atoms[2], atoms[3]);
  }
  // Every other bond, and none past the middle of the list.
  std::vector<std::uint8_t> mask(mol.GetMaxBondIdx() / 2);
  for (std::size_t i = 0; i < mask.size(); i += 2) mask[i] = 1;
  QZ3DToBondStereo(mol, (control & 32) != 0 ? &mask : nullptr);
  QZ3DToAtomStereo(mol);
  mol.SetDimension(2);
  QZ3DToBondStereo(mol);
  QZPlace2DHydrogens(mol);
  return 0;
}
