// The MDL formats in the table of format handlers: molfiles and SD files are read and
// written, RD files only read.

#include <cstdint>

#include "chem/formats/mdl_reader.h"
#include "chem/formats/mdl_writer.h"
#include "chem/io/format.h"
#include "chem/io/format_handlers.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"

namespace QZChem {

namespace {

bool ReadRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  return QZReadMDL(in.GetStream(), mol, in.GetFormat(), flavor);
}

bool WriteRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZWriteMDLRecord(out.GetStream(), mol, flavor);
  return true;
}

const bool registered = [] {
  QZSetFormatHandlers(QZFormat::MDL, {&ReadRecord, &WriteRecord});
  QZSetFormatHandlers(QZFormat::SDF, {&ReadRecord, &WriteRecord});
  QZSetFormatHandlers(QZFormat::RDF, {&ReadRecord, nullptr});
  return true;
}();

}  // namespace

}  // namespace QZChem
