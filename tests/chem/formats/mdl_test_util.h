#pragma once
// Helpers for the MDL reader and writer tests: records read from text, molfile text
// put together from atom and bond lines, and molecules written to text.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chem/formats/mdl_reader.h"
#include "chem/formats/mdl_writer.h"
#include "chem/io/format.h"
#include "chem/io/write_molecule.h"
#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/model/sd_data.h"
#include "platform/memory_stream.h"
#include "system/error_capture.h"

namespace QZChem::Testing {

// Every record of the text, read the way a molecule stream reads them: a broken record
// is counted and reading goes on after it.
struct ReadResult {
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
  unsigned failed = 0;
};

inline ReadResult ReadAllMDL(QZPlatform::qzistream& in, unsigned format = QZFormat::SDF, std::uint32_t flavor = 0) {
  ReadResult result;
  while (in.peek() >= 0) {
    auto mol = std::make_unique<QZGraphMolecule>();
    if (QZReadMDL(in, *mol, format, flavor))
      result.mols.push_back(std::move(mol));
    else if (in.peek() >= 0)
      ++result.failed;
  }
  return result;
}

inline ReadResult ReadAllMDL(const std::string& text, unsigned format = QZFormat::SDF, std::uint32_t flavor = 0) {
  auto in = std::make_unique<QZPlatform::qzisstream>();  // streams are too large for deep stacks
  in->open(text.data(), text.size(), true);
  return ReadAllMDL(*in, format, flavor);
}

// The first record of the text (null when none reads), with the messages kept.
struct ReadOne {
  std::unique_ptr<QZGraphMolecule> mol;
  std::string messages;
};

inline ReadOne ReadFirstMDL(const std::string& text, unsigned format = QZFormat::SDF, std::uint32_t flavor = 0) {
  QZSystem::QZErrorCapture capture;
  auto in = std::make_unique<QZPlatform::qzisstream>();
  in->open(text.data(), text.size(), true);
  ReadOne out;
  auto mol = std::make_unique<QZGraphMolecule>();
  if (QZReadMDL(*in, *mol, format, flavor)) out.mol = std::move(mol);
  out.messages = capture.Text();
  return out;
}

// A V2000 record: title, program line, empty comment, counts line, then the lines.
inline std::string V2000Record(int atoms, int bonds, const std::vector<std::string>& lines, int chiral = 0,
                               const std::string& tail = "M  END\n$$$$\n") {
  char counts[64];
  std::snprintf(counts, sizeof counts, "%3d%3d  0  0%3d  0  0  0  0  0999 V2000\n", atoms, bonds, chiral);
  std::string text = "test\n  -QZChem-          2D\n\n";
  text += counts;
  for (const std::string& line : lines) text += line + "\n";
  return text + tail;
}

// An atom line with the symbol and optional fields from column 35 on.
inline std::string AtomLine(const std::string& symbol, float x = 0, float y = 0, const std::string& rest = "  0  0") {
  char line[128];
  std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s%s", x, y, 0.0, symbol.c_str(), rest.c_str());
  return line;
}

inline std::string BondLine(int a, int b, int type, int stereo = 0) {
  char line[64];
  std::snprintf(line, sizeof line, "%3d%3d%3d%3d", a, b, type, stereo);
  return line;
}

// A V3000 record with the given atom and bond block lines (without prefix) and
// extra lines after the bond block.
inline std::string V3000Record(const std::vector<std::string>& atoms, const std::vector<std::string>& bonds,
                               const std::vector<std::string>& after = {}, const std::string& counts = "") {
  std::string text = "v3\n  -QZChem-          2D\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n";
  text += counts.empty() ? "M  V30 COUNTS " + std::to_string(atoms.size()) + " " + std::to_string(bonds.size()) +
                               " 0 0 0\n"
                         : counts + "\n";
  if (!atoms.empty()) {
    text += "M  V30 BEGIN ATOM\n";
    for (const std::string& line : atoms) text += "M  V30 " + line + "\n";
    text += "M  V30 END ATOM\n";
  }
  if (!bonds.empty()) {
    text += "M  V30 BEGIN BOND\n";
    for (const std::string& line : bonds) text += "M  V30 " + line + "\n";
    text += "M  V30 END BOND\n";
  }
  for (const std::string& line : after) text += line + "\n";
  return text + "M  V30 END CTAB\nM  END\n$$$$\n";
}

// The molecule written as one molfile record.
inline std::string WriteMDLText(const QZMolBase& mol, std::uint32_t flavor) {
  auto out = std::make_unique<QZPlatform::qzosstream>();
  QZWriteMDL(*out, mol, flavor);
  return out->str();
}

// The molecule prepared and written as an SD record: molfile, data items, "$$$$". The
// date and time of the header line (columns 11-20 of the second line) read "0000000000", so
// that two records written a minute apart compare equal.
inline std::string WriteSDRecord(QZMolBase& mol, std::uint32_t flavor) {
  auto out = std::make_unique<QZPlatform::qzosstream>();
  QZWriteMDLRecord(*out, mol, flavor);
  QZWriteSDDataBlock(*out, mol);
  std::string text = out->str();
  const std::size_t line2 = text.find('\n');
  if (line2 != std::string::npos && text.size() >= line2 + 21) {
    for (std::size_t i = line2 + 11; i < line2 + 21 && text[i] != '\n'; ++i)
      if (text[i] >= '0' && text[i] <= '9') text[i] = '0';
  }
  return text;
}

// The value of the first SD item with the tag; "<none>" without one.
inline std::string SDValue(const QZMolBase& mol, const std::string& tag) {
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetSDDataPairCopies(mol));
  for (; pairs->IsValid(); pairs->Next())
    if (pairs->Target()->tag == tag) return pairs->Target()->value;
  return "<none>";
}

// The i-th atom in iteration order.
inline QZAtomBase* AtomAt(const QZMolBase& mol, unsigned i) {
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  atoms->Advance(i);
  return atoms->IsValid() ? atoms->Target() : nullptr;
}

}  // namespace QZChem::Testing
