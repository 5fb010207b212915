/*
 * Writes a molecule as a MOPAC input record: a keyword line, a comment line, a title line, one row
 * per atom and a closing blank line. The registered handler turns flavor bits into two switches
 * for the writer. Rows hold either plain coordinates or a distance, angle and dihedral measured
 * against the atoms written just before; for the latter, an accumulator remembers the last three
 * positions, so atoms must be fed to it in output order.
 */
#include "chem/formats/mopac.h"

#include <cmath>

#include "chem/formats/internal/mol_lists.h"
#include "chem/formats/internal/print.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/comment_data.h"
#include "chem/model/elements.h"
#include "chem/model/geometry3d.h"
#include "chem/perceive/formal_charges.h"

namespace QZChem {

using Formats::AtomsOf;
using Formats::Print;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

float Distance(const float a[3], const float b[3]) {
  const double dx = static_cast<double>(a[0]) - b[0];
  const double dy = static_cast<double>(a[1]) - b[1];
  const double dz = static_cast<double>(a[2]) - b[2];
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void Store(float slot[3], const float p[3]) {
  for (int k = 0; k < 3; ++k) slot[k] = p[k];
}

constexpr QZFormatDescriptor kMOPAC{
    .code = QZFormat::MOPAC,
    .record = {"MOPAC", {"mopac", "pac"}, false, true, QZGenericFlavor::PerceiveRings,
               QZGenericFlavor::PerceiveRings | QZOFlavor::MOPAC::PartialCharges, QZFormatBitsRule::Subset(0),
               QZFormatBitsRule::Subset(QZOFlavor::MOPAC::Cartesian | QZOFlavor::MOPAC::PartialCharges), true},
    .write = &QZWriteMOPACRecord,
    .multiWrite = QZMultiWrite::EachConformer,
};

// The initializer runs for its side effect: it registers the format during static initialization,
// and the flag itself is never read.
[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kMOPAC);

}  // namespace

// Replaces p in place with distance, angle and dihedral, the angles in radians. Values that lack
// enough earlier points stay zero: all three for the first point, angle and dihedral for the
// second, dihedral for the third.
void QZInternalCoordAccumulator::AddPoint(float p[3]) {
  float internal[3] = {0.0f, 0.0f, 0.0f};
  switch (state_) {
    case 0:
      Store(slots_[0], p);
      state_ = 1;
      break;
    case 1:
      internal[0] = Distance(p, slots_[0]);
      Store(slots_[1], p);
      state_ = 2;
      break;
    case 2:
      internal[0] = Distance(p, slots_[1]);
      internal[1] = static_cast<float>(QZBondAngleF(p, slots_[1], slots_[0]));
      Store(slots_[2], p);
      state_ = 3;
      break;
    default: {
      // The slots form a ring: the oldest position sits at state - 3.
      const unsigned oldest = state_ - 3;
      // With state 4, oldest is 1, so the previous points, newest first, are slots 0, 2 and 1.
      const float* prev = slots_[(oldest + 2) % 3];
      const float* prev2 = slots_[(oldest + 1) % 3];
      const float* prev3 = slots_[oldest];
      internal[0] = Distance(p, prev);
      internal[1] = static_cast<float>(QZBondAngleF(p, prev, prev2));
      internal[2] = static_cast<float>(QZDihedralAngleF(p, prev, prev2, prev3));
      Store(slots_[oldest], p);
      // State cycles 3, 4, 5, 3, so the slot just overwritten becomes the newest.
      state_ = state_ == 5 ? 3 : state_ + 1;
      break;
    }
  }
  // Must come last, since the cases above still need the Cartesian position in p.
  Store(p, internal);
}

void QZWriteMOPAC(qzmolostream& out, const QZMolBase& mol, bool cartesian, bool partialCharges) {
  QZPlatform::qzostream& os = out.GetStream();
  if (cartesian) os << "XYZ ";
  const int charge = QZNetCharge(mol);
  if (charge != 0) Print(os, "CHARGE=%d ", charge);
  os << "AM1\n";
  os << QZGetCommentData(mol) << '\n';
  const char* title = mol.GetTitle();
  if (title != nullptr) os << title;
  os << '\n';
  // The column appears for the whole molecule or not at all.
  const bool chargeColumn = partialCharges && QZHasPartialCharges(mol);
  QZInternalCoordAccumulator accumulator;
  int k = 0;
  float p[3];
  for (const QZAtomBase* atom : AtomsOf(mol)) {
    const char* symbol = QZGetAtomicSymbol(atom->GetAtomicNum());
    if (*symbol == '\0') symbol = "Xx";
    mol.GetCoords(atom, p);
    if (cartesian) {
      Print(os, " %3s %10.5f 1 %10.5f 1 %10.5f 1\n", symbol, p[0], p[1], p[2]);
      continue;
    }
    accumulator.AddPoint(p);
    // k counts the atoms already written, which makes it the 1-based number of the previous atom.
    // The fourth atom has k = 3 and refers to 3, 2 and 1; the second refers to 1, 0 and 0.
    Print(os, " %3s %10.5f 1 %10.5f 1 %10.5f 1 %4d %4d %4d", symbol, p[0], p[1] * kDegreesPerRadian,
          p[2] * kDegreesPerRadian, k, k >= 2 ? k - 1 : 0, k >= 3 ? k - 2 : 0);
    if (chargeColumn) Print(os, " %8.5f", atom->GetPartialCharge());
    os << '\n';
    ++k;
  }
  os << '\n';
}

bool QZWriteMOPACRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZWriteMOPAC(out, mol, (flavor & QZOFlavor::MOPAC::Cartesian) != 0, (flavor & QZOFlavor::MOPAC::PartialCharges) != 0);
  return true;
}

}  // namespace QZChem
