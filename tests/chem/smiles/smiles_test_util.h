#pragma once
// Parsing helpers for the SMILES reader tests.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/smiles/parse_smiles.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem::Testing {

struct Parsed {
  std::unique_ptr<QZGraphMolecule> mol = std::make_unique<QZGraphMolecule>();
  bool ok = false;
  std::string messages;  // what the error handler printed

  std::vector<QZAtomBase*> Atoms() const {
    std::vector<QZAtomBase*> out;
    std::unique_ptr<QZAtomIter> it(mol->GetAtoms());
    for (; it->IsValid(); it->Next()) out.push_back(it->Target());
    return out;
  }
  std::vector<QZBondBase*> Bonds() const {
    std::vector<QZBondBase*> out;
    std::unique_ptr<QZBondIter> it(mol->GetBonds());
    for (; it->IsValid(); it->Next()) out.push_back(it->Target());
    return out;
  }
};

inline Parsed ParseWith(const std::string& text, const QZSmilesParseOptions& options) {
  Parsed parsed;
  testing::internal::CaptureStderr();
  parsed.ok = QZParseSmiles(*parsed.mol, text, &options);
  parsed.messages = testing::internal::GetCapturedStderr();
  return parsed;
}

inline Parsed Parse(const std::string& text) { return ParseWith(text, QZSmilesParseOptions{}); }
inline Parsed ParseStrict(const std::string& text) { return ParseWith(text, QZSmilesParseOptions{false, true}); }
inline Parsed ParseExtended(const std::string& text) {
  return ParseWith(text, QZSmilesParseOptions{false, false, false, true});
}

// The atom's neighbours in its bond order.
inline std::vector<QZAtomBase*> Neighbours(const QZAtomBase& atom) {
  std::vector<QZAtomBase*> out;
  std::unique_ptr<QZAtomIter> it(atom.GetAtoms());
  for (; it->IsValid(); it->Next()) out.push_back(it->Target());
  return out;
}

// Fixture fields written by the RDKit cross-check scripts.

inline std::vector<std::string> SplitFields(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(text);
  while (std::getline(in, field, separator)) out.push_back(field);
  return out;
}

// The lines of a fixture file of tests/data as tab-separated fields; comment lines ("#")
// and empty lines are skipped, a line with another number of fields is a test failure.
inline std::vector<std::vector<std::string>> ReadFixture(const std::string& name, std::size_t fields) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(std::string(QZ_TEST_DATA_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = SplitFields(line, '\t');
    if (f.size() != fields) {
      ADD_FAILURE() << "bad line in " << name << ": " << line;
      continue;
    }
    out.push_back(std::move(f));
  }
  return out;
}

// "position:charge" items joined by ","; "-" for none.
inline std::map<unsigned, int> ParseCharges(const std::string& field) {
  std::map<unsigned, int> out;
  if (field == "-") return out;
  for (const std::string& item : SplitFields(field, ',')) {
    const std::size_t colon = item.find(':');
    out[static_cast<unsigned>(std::stoul(item.substr(0, colon)))] = std::stoi(item.substr(colon + 1));
  }
  return out;
}

// Positions as ranges joined by "," ("0-5,8"); "-" for none.
inline std::vector<unsigned> ParseRanges(const std::string& field) {
  std::vector<unsigned> out;
  if (field == "-") return out;
  for (const std::string& item : SplitFields(field, ',')) {
    const std::size_t dash = item.find('-');
    const unsigned first = static_cast<unsigned>(std::stoul(item.substr(0, dash)));
    const unsigned last = dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(item.substr(dash + 1)));
    for (unsigned p = first; p <= last; ++p) out.push_back(p);
  }
  return out;
}

// How RDKit read the heavy atoms of a SMILES (the aromatic, hydrogens and charges fields
// of scripts/crosscheck_smiles.py's reading_fields), for telling differences of reading
// from differences of the compared answer.
struct RdkitReading {
  std::vector<bool> aromatic;  // by heavy position
  std::string hydrogens;       // total hydrogens by heavy position: "0".."9", "+" above 9
  std::map<unsigned, int> charges;

  RdkitReading() = default;
  RdkitReading(unsigned heavy, const std::string& aromaticField, const std::string& hydrogensField,
               const std::string& chargesField)
      : aromatic(heavy, false), hydrogens(hydrogensField == "-" ? "" : hydrogensField),
        charges(ParseCharges(chargesField)) {
    for (unsigned p : ParseRanges(aromaticField)) aromatic.at(p) = true;
  }

  // "aromaticity", "hydrogens" or "charges" when the heavy atoms read here (in SMILES
  // order) differ from RDKit's reading in that; "" when they do not.
  std::string Difference(const std::vector<QZAtomBase*>& heavy) const {
    for (std::size_t p = 0; p < heavy.size(); ++p)
      if (heavy[p]->IsAromatic() != aromatic.at(p)) return "aromaticity";
    for (std::size_t p = 0; p < heavy.size(); ++p) {
      const unsigned h = heavy[p]->GetTotalHCount();
      if (p >= hydrogens.size() || (h < 10 ? static_cast<char>('0' + h) : '+') != hydrogens[p]) return "hydrogens";
      const auto it = charges.find(static_cast<unsigned>(p));
      if (heavy[p]->GetFormalCharge() != (it == charges.end() ? 0 : it->second)) return "charges";
    }
    return "";
  }
};

// The molecule a SMILES file reader makes of a real SMILES, its reported problems not
// printed; null when the reader refuses it.
inline std::unique_ptr<QZGraphMolecule> ReadQuietly(const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  const QZSmilesParseOptions quiet{false, false, true, false};
  if (!QZReadSmiles(*mol, smiles, &quiet)) return nullptr;
  return mol;
}

// The atoms of atomic number above 1, in molecule order.
inline std::vector<QZAtomBase*> HeavyAtoms(const QZMolBase& mol) {
  std::vector<QZAtomBase*> out;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next())
    if (it->Target()->GetAtomicNum() > 1) out.push_back(it->Target());
  return out;
}

// The fields an RDKit cross-check line of a real SMILES starts and ends with:
// source:line, the SMILES and its heavy-atom count first, the reading fields last.
struct RdkitSmilesLine {
  std::string name;
  std::string smiles;
  unsigned heavy = 0;
  RdkitReading reading;

  RdkitSmilesLine() = default;
  explicit RdkitSmilesLine(const std::vector<std::string>& f)
      : name(f.at(0)), smiles(f.at(1)), heavy(static_cast<unsigned>(std::stoul(f.at(2)))),
        reading(heavy, f.at(f.size() - 3), f.at(f.size() - 2), f.at(f.size() - 1)) {}

  // This reader's molecule of the SMILES and its heavy atoms, to be compared with RDKit's
  // answers; null, with the problem in `problem`, when the reader refuses the SMILES ("not
  // read") or makes another number of heavy atoms of it ("heavy atoms").
  std::unique_ptr<QZGraphMolecule> ReadComparable(std::vector<QZAtomBase*>& heavyAtoms, std::string& problem) const {
    auto mol = ReadQuietly(smiles);
    if (mol == nullptr) {
      problem = "not read";
      return nullptr;
    }
    heavyAtoms = HeavyAtoms(*mol);
    if (heavyAtoms.size() != heavy) {
      problem = "heavy atoms";
      return nullptr;
    }
    return mol;
  }
};

}  // namespace QZChem::Testing
