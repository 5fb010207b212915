#pragma once
// The SMILES writer's flavor bits: what a written SMILES contains. Only the low 13 bits
// mean something; higher bits are ignored. The bits the canonical ranking and the
// hydrogen step read share their values with CanonFlavor.

#include <cstdint>

#include "chem/perceive/canon_rank.h"

namespace QZChem::QZOFlavor::SMI {

enum : std::uint32_t {
  // Isotopes in atom tokens; an isotopic hydrogen atom stays an atom; the canonical
  // ranking tells isotopes apart.
  Isotopes = 0x1,
  // Hydrogen atoms are written as atoms (nothing is folded).
  Hydrogens = 0x2,
  // An atom of atomic number 0 with a map index is written "[R<map>]".
  RGroups = CanonFlavor::DummyMapIndices,
  // Tetrahedral marks "@" and "@@".
  AtomStereo = CanonFlavor::StereoPresence,
  // Cis/trans direction marks "/" and "\".
  BondStereo = 0x10,
  // Map indices (":<map>"); a mapped hydrogen stays an atom.
  AtomMaps = CanonFlavor::MappedHydrogens,
  // Canonical atom order; otherwise the molecule's own.
  Canonical = 0x40,
  // Aromatic atoms in upper case and aromatic bonds by their order.
  Kekule = 0x80,
  // An atom of atomic number 0 with a name is written "[<name>]".
  DummyAtomNames = CanonFlavor::DummyNames,
  // Attachment-point atoms become "&<map>" labels on their neighbour.
  AttachmentLabels = 0x200,
  // Every atom that carries hydrogens is bracketed.
  BracketHydrogens = 0x400,
  // Single bonds "-" and aromatic bonds ":" everywhere.
  ExplicitBonds = 0x800,
  // With AtomStereo: the enhanced-stereo groups are appended (" |a:1,3|").
  StereoGroups = 0x1000,

  // Canonical isomeric SMILES.
  Default = Isotopes | RGroups | AtomStereo | BondStereo | AtomMaps | Canonical,
  // The bits that mean something.
  All = CanonFlavor::Meaningful,
};

}  // namespace QZChem::QZOFlavor::SMI
