// The range guard in front of gemmi's structure reading, which reads integer fields into
// an int unchecked and lists every operation of an assembly's ranges: values outside the
// int range are refused in integer fields only, and ranges of more operations than any
// assembly has.

#include <gtest/gtest.h>

#include <string>

#include "chem/cif/mmcif_read.h"
#include "chem/io/mol_istream.h"
#include "chem/model/atom.h"
#include "chem/model/mol_handle.h"
#include "system/error_capture.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

// One glycine CA at (x, 0, 0) with the given occupancy and B, and more items after it.
std::string Block(const std::string& x, const std::string& occupancy, const std::string& b,
                  const std::string& extra = "") {
  // The loop names 21 columns and the ATOM row gives 21 values, so a column added or dropped needs
  // the same change in the row. extra starts on a fresh line after the row and has to open with a
  // tag or loop_, since a bare value there would be taken as the start of another atom row.
  return "data_T\n_entry.id T\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
         "_atom_site.label_atom_id\n_atom_site.label_alt_id\n_atom_site.label_comp_id\n_atom_site.label_asym_id\n"
         "_atom_site.label_entity_id\n_atom_site.label_seq_id\n_atom_site.pdbx_PDB_ins_code\n_atom_site.Cartn_x\n"
         "_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n"
         "_atom_site.pdbx_formal_charge\n_atom_site.auth_seq_id\n_atom_site.auth_comp_id\n_atom_site.auth_asym_id\n"
         "_atom_site.auth_atom_id\n_atom_site.pdbx_PDB_model_num\n"
         "ATOM 1 C CA . GLY A 1 1 ? " + x + " 0 0 " + occupancy + " " + b + " ? 1 GLY A CA 1\n" + extra;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // from has to occur in text: find would otherwise give npos and replace would throw
  // std::out_of_range. Only the first occurrence changes; for "ATOM 1 " that is the row itself,
  // because the column names above it spell atom in lower case.
  return text.replace(text.find(from), from.size(), to);
}

TEST(GemmiReadTest, OnlyIntegerFieldsAreRangeChecked) {
  const std::string refused = "Failed to parse MMCIF file, file is potentially incomplete or corrupted: value ";
  // Digits past 2147483647 are read in coordinates, occupancy, B, a resolution and a title, but
  // refused in a sequence number, an atom serial and the end of an operation range. In
  // '(1-60,2-2000000000)' both ends fit an int, so the count decides: 60 + 1999999999 = 2000000059
  // operations, above the limit of 100000, whereas (1-60) stands for 60 and is read.
  const struct {
    const char* what;
    std::string text;
    // Compared with all the captured text, so a case that is read must also stay silent, and a
    // refusal must name the value, quotes included, and its tag.
    std::string message;  // empty: read
  } cases[] = {
      {"a coordinate with many digits", Block("12345678901.0", "1", "20"), ""},
      {"occupancy and B", Block("1.5", "99999999999", "99999999999.5"), ""},
      {"a resolution in the header", Block("1.5", "1", "20", "_reflns_shell.d_res_low 99999999999.9\n"), ""},
      {"text that begins with digits", Block("1.5", "1", "20", "_struct.title 99999999999ab\n"), ""},
      {"a sequence number of the header", Block("1.5", "1", "20", "loop_\n_entity_poly_seq.entity_id\n"
                                                                    "_entity_poly_seq.num\n_entity_poly_seq.mon_id\n"
                                                                    "1 1 GLY\n1 99999999999 GLY\n"),
       refused + "99999999999 of _entity_poly_seq.num is outside the integer range"},
      {"a range of an operation expression",
       Block("1.5", "1", "20", "_pdbx_struct_assembly_gen.assembly_id 1\n"
                               "_pdbx_struct_assembly_gen.oper_expression (1-99999999999)\n"
                               "_pdbx_struct_assembly_gen.asym_id_list A\n"),
       refused + "(1-99999999999) of _pdbx_struct_assembly_gen.oper_expression is outside the integer range"},
      {"ranges of too many operations",
       Block("1.5", "1", "20", "_pdbx_struct_assembly.id 1\n_pdbx_struct_assembly.details author_defined_assembly\n"
                               "_pdbx_struct_assembly.method_details ?\n"
                               "_pdbx_struct_assembly.oligomeric_details monomeric\n"
                               "_pdbx_struct_assembly.oligomeric_count 1\n"
                               "_pdbx_struct_assembly_gen.assembly_id 1\n"
                               "_pdbx_struct_assembly_gen.oper_expression '(1-60,2-2000000000)'\n"
                               "_pdbx_struct_assembly_gen.asym_id_list A\n"),
       refused + "'(1-60,2-2000000000)' of _pdbx_struct_assembly_gen.oper_expression stands for more than 100000 "
                 "operations"},
      {"an icosahedral assembly",
       Block("1.5", "1", "20", "_pdbx_struct_assembly.id 1\n_pdbx_struct_assembly.details author_defined_assembly\n"
                               "_pdbx_struct_assembly.method_details ?\n"
                               "_pdbx_struct_assembly.oligomeric_details 60-meric\n"
                               "_pdbx_struct_assembly.oligomeric_count 60\n"
                               "_pdbx_struct_assembly_gen.assembly_id 1\n"
                               "_pdbx_struct_assembly_gen.oper_expression (1-60)\n"
                               "_pdbx_struct_assembly_gen.asym_id_list A\n"),
       ""},
      {"an atom serial", Replaced(Block("1.5", "1", "20"), "ATOM 1 ", "ATOM 99999999999 "),
       refused + "99999999999 of _atom_site.id is outside the integer range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qzmolistream stream;
    QZGraphMol mol;
    QZErrorCapture capture;
    const bool read = QZReadMMCIFBlock(stream, *mol, "T", c.text, 0);
    EXPECT_EQ(read, c.message.empty());
    EXPECT_EQ(capture.Text(), c.message);
  }

  // The coordinate as written.
  qzmolistream stream;
  // 12345678901 lies between 2^33 and 2^34, where neighbouring floats are 1024 apart. Both sides
  // are narrowed to float, so the check tells a value cut to the int range from the real one but
  // not the last digits.
  QZGraphMol mol;
  ASSERT_TRUE(QZReadMMCIFBlock(stream, *mol, "T", Block("12345678901.0", "1", "20"), 0));
  double xyz[3];
  // front() needs a non-empty list; the ASSERT_TRUE above ends the test before this line when the
  // read fails.
  mol->GetCoords(QZSystem::QZDrainIter(mol->GetAtoms()).front(), xyz);
  EXPECT_FLOAT_EQ(static_cast<float>(xyz[0]), 12345678901.0f);
}

}  // namespace
}  // namespace QZChem
