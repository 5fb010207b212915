#pragma once
// QZSmilesParser: the state of one QZParseSmiles call. A single pass over the text
// creates atoms and bonds as it goes, keeps bond types (1 to 4, 5 aromatic) on the
// bonds, and collects ring closures and stereo marks in side lists; once the text is
// consumed the molecule is finished in a fixed sequence of steps (ring flags, aromatic
// ring bonds, implicit hydrogens, stereo, enhanced stereo groups).
//
// Internal to the SMILES reader: callers use QZParseSmiles (parse_smiles.h). The
// scanner lives in smiles_parser.cpp, the extension block and stereo groups in
// smiles_extension.cpp, the stereo assignment in smiles_stereo.cpp.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chem/smiles/parse_smiles.h"

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

class QZSmilesParser {
 public:
  explicit QZSmilesParser(const QZSmilesParseOptions& options);
  virtual ~QZSmilesParser();
  QZSmilesParser(const QZSmilesParser&) = delete;
  QZSmilesParser& operator=(const QZSmilesParser&) = delete;

  // Parses the zero-terminated text into the molecule and finishes it. False after a
  // syntax error or an unfinished text (the molecule keeps what was built).
  bool Parse(QZMolBase& mol, const char* text);

 private:
  // A "&" closure waiting for its partner.
  struct AmpClosure {
    QZAtomBase* atom;
    unsigned number;
    unsigned type;  // 0 none
    int direction;  // 0 none, -1 "/", +1 "\"
  };
  // A bond made by a "&" closure, with the direction written at each end (10: none).
  struct AmpBond {
    QZBondBase* bond;
    QZAtomBase* first;
    int firstDirection;
    QZAtomBase* second;
    int secondDirection;
  };
  // What the implicit-hydrogen rule needs of each atom made by this parse, indexed by
  // atom index minus the first new index.
  struct NewAtom {
    QZAtomBase* atom = nullptr;
    std::uint32_t valence2 = 0;  // twice the bond types, an aromatic bond counting 3
    std::uint32_t bonds = 0;
    std::uint32_t atomicNum = 0;
    bool aromatic = false;
    bool implicitHydrogens = false;  // organic subset, "*", H, D, T (not bracket atoms)
    bool stereoHydrogen = false;     // a hydrogen made an atom for a stereocentre's order
  };

  static constexpr int kAmpBondDirection = 99;  // direction record of a "&" closure bond
  static constexpr int kNoDirection = 10;       // no direction written at a "&" end

  // The side lists of the parsers of one thread, handed from parse to parse so that
  // reading many SMILES allocates nothing for them once they have grown.
  struct Lists;
  static Lists& ThreadLists();
  void SwapLists(Lists& lists);

  void Reset();

  // The scanner (smiles_parser.cpp).
  bool Scan();
  bool OrganicAtom(char first);
  void CreateAtom(unsigned atomicNum, bool aromatic, unsigned isotope, bool bracket);
  void AddBondType(QZBondBase* bond, unsigned type);
  template <class Bond>
  void AddBondTypeTo(Bond& bond, unsigned type);
  // A bond symbol or direction read and not yet given its second atom.
  bool BondPending() const { return pendingType_ != 0 || pendingDirection_ != 0; }
  // Fails the scan with the reason.
  bool Refuse(const char* reason) {
    reason_ = reason;
    return false;
  }
  bool BondSymbol(unsigned type);
  bool Direction(int direction);
  bool RingClosure(unsigned number);
  bool AmpersandClosure();
  bool BracketAtom();
  bool BracketElement(unsigned& atomicNum, bool& aromatic, unsigned& isotope, unsigned& mapIdx, const char*& name,
                      unsigned& nameLength);
  bool ReadNumber(std::uint32_t& value);
  void CloseOpenRings();
  void Finish(bool report);
  void CloseAmpersandClosures();
  void MarkReaction();
  void AromaticRingBonds();
  void ImplicitHydrogens();
  void SetTitle(const char* begin);
  void ReportError() const;

  // The extension block and enhanced stereo groups (smiles_extension.cpp).
  bool EndOfSmiles();
  bool ParseBlock(const char* bar);
  void ReportAmbiguousBlock() const;
  void CheckStereoGroups();

  // Stereo assignment (smiles_stereo.cpp).
  void AssignAtomStereo();
  bool AssignCisTrans();
  bool IsStereoHydrogen(const QZAtomBase* atom) const;

  const QZSmilesParseOptions* options_;
  const char* pos_ = nullptr;
  const char* start_ = nullptr;
  bool used_ = false;
  int pendingDirection_ = 0;
  unsigned pendingType_ = 0;
  unsigned firstNewAtom_ = 0;
  unsigned groupCountAtStart_ = 0;
  QZAtomBase* current_ = nullptr;
  std::vector<QZAtomBase*> branches_;
  std::vector<AmpClosure> pendingAmp_;
  std::array<QZBondBase*, 100> rings_{};
  unsigned openRings_ = 0;
  std::vector<std::pair<QZAtomBase*, unsigned>> stereoHydrogens_;
  std::vector<std::pair<QZAtomBase*, unsigned>> chiralMarks_;
  std::vector<std::pair<QZBondBase*, int>> directions_;
  std::unordered_map<unsigned, AmpBond> ampBonds_;
  bool reaction_ = false;
  unsigned role_ = 0;
  bool ambiguousBlock_ = false;
  // Bonds of type 5 made by this parse, and whether the molecule had bonds before.
  unsigned aromaticBonds_ = 0;
  bool hadBonds_ = false;

  QZMolBase* mol_ = nullptr;
  bool graph_ = false;  // mol_ is a graph molecule (chem/model/mol_elements.h)
  std::vector<NewAtom> newAtoms_;
  const char* reason_ = nullptr;
  // The parsed extension block's opening bar (null when there was none), and whether
  // the stereo group check deleted a group.
  const char* block_ = nullptr;
  bool deletedGroup_ = false;
};

}  // namespace QZChem
