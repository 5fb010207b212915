#pragma once
// Comma separated values, code 22: one molecule per line, a SMILES column, a title
// column and one column per SD data tag.
//
// The column names belong to the molecule stream (qzmolstreambase::GetCSVHeader). A
// reader takes them from the file's first line, which is a header when input bit 0x1 is
// set and its first field is not SMILES, and otherwise makes them up: "SMILES", "TITLE",
// "QZ_CSV_COLUMN_1", ... A writer takes them from the first molecule it writes and, with
// output bit 0x1, writes them as a header line.
//
// Fields are separated by ',' and quoted with '"'. A value of several lines is one field
// whose lines are separated by '|', each quoted with '\'' where needed; the SMILES field
// is never split so, as its '|' opens a block of stereo groups (" |&1:2|"). A record whose
// title field's first word begins and ends with '|' is taken as it stands.

#include <cstdint>
#include <string>

namespace QZChem {

class QZMolBase;
class qzmolistream;
class qzmolostream;

// Reads one record into mol: SMILES, title and SD data by column name. False for no
// line, SMILES that do not parse or data the molecule refuses; also, after two warnings,
// for a SMILES field that carries more text after the SMILES and its block of stereo
// groups (the molecule is read, the record refused).
bool QZReadCSV(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor);
// Writes one record, the header first when the stream has no column names yet; SD data
// whose tag names no column is left out. caller names the caller in stereo warnings.
void QZWriteCSV(qzmolostream& out, const QZMolBase& mol, std::uint32_t flavor, const char* caller);

// The SMILES column as read: mol cleared and parsed (a block of stereo groups after the
// SMILES is read, text after that becomes the title), then ring membership, aromaticity
// and chirality perceived (whatever the parse gave). Returns whether the parse succeeded.
bool QZCSVParseSmiles(QZMolBase& mol, const std::string& text);
// The SMILES column as written, taken from a copy of mol (aromaticity, and stereo from 3D
// coordinates for a 3D molecule); mol is not changed.
std::string QZCSVMolToSmiles(const QZMolBase& mol, const char* caller);

}  // namespace QZChem
