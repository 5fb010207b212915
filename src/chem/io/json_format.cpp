// The JSON members of the molecule streams: documents cut by the JSON tokenizer.

#include <memory>
#include <string>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/json/mol_json.h"
#include "chem/model/mc_mol.h"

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

}  // namespace QZChem
