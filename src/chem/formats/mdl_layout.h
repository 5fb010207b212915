#pragma once
// The MDL connection-table layout shared by the MDL reader and writer: the readers of
// its fixed-column fields and the tables of its codes. Columns are numbered from 1, as
// the format's own documentation numbers them. Counts, atom and bond lines have their
// tabs expanded to 8-column stops and are cut at 80 columns before fields are taken
// (QZExpandTabsToColumns, system/string_edit.h).

#include <optional>
#include <string_view>
#include <vector>

namespace QZChem {

// A column integer: digits accumulate left to right, a '-' anywhere makes the value
// negative, every other character (blank, '+', letters) is skipped; all blanks give 0.
// Values beyond the int range stop growing at its limit.
int QZMDLColumnInt(std::string_view field);

// A column decimal of the form xxxxx.xxxx: columns 7-10 must be digits and column 6 a
// '.', else 0. The integer part is read from column 5 leftwards: a blank ends it, a '-'
// ends it and makes the value negative, a digit counts with its place (at most five),
// any other character makes the whole value 0. A field shorter than 10 characters is 0.
float QZMDLColumnDecimal(std::string_view field);
// The same, with nothing where the field is not laid out so (where the above reads 0).
std::optional<float> QZMDLLaidOutDecimal(std::string_view field);
// The number a field holds however it is laid out ("       1.5", "1.5", "-2", "1e-3"):
// blanks, an optionally signed decimal number with an optional exponent, blanks.
// Nothing for a field that holds no such number (one of blanks only included).
std::optional<float> QZMDLFreeDecimal(std::string_view field);

// The field of `width` columns starting at `column` of the line, when the line reaches
// its last column; nothing when it does not (the caller keeps the field's default).
std::optional<std::string_view> QZMDLField(std::string_view line, unsigned column, unsigned width);

// The column integer or decimal of the field at `column`, or nothing for a line that
// ends before the field does.
std::optional<int> QZMDLReadColumnInt(std::string_view line, unsigned column, unsigned width);
std::optional<float> QZMDLReadColumnDecimal(std::string_view line, unsigned column);

// The token integers of a property-list text: tokens are separated by runs of blanks and
// tabs, each read as a column integer over its whole length.
std::vector<int> QZMDLTokenInts(std::string_view text);

// Charge codes of the atom line (ccc).
struct QZMDLCharge {
  int charge = 0;
  bool doubletRadical = false;
};
// The meaning of a charge code: 0 none, 1-3 charges +3..+1, 4 doublet radical, 5-7
// charges -1..-3, -1 charge +5; nothing for any other code (the field is ignored).
std::optional<QZMDLCharge> QZMDLChargeFromCode(int code);
// The code of a charge from -3 to +3 (0 for none), or of +5; nothing for other charges,
// which need a CHG property line.
std::optional<int> QZMDLCodeFromCharge(int charge);

// The model bond order of a V2000 bond type: 1-4 themselves, the query types 5-8 single;
// 0 for any other type.
unsigned QZMDLBondOrderFromType(int type);

// The bond mark (QZMDLBondMark, model/mdl_bond_stereo_marks.h) of a V2000 bond stereo
// code on a bond of the order: single 0 none, 1 Wedge, 4 Wavy, 6 Hash; double 0 none,
// 3 and 4 DoubleEither (4 deserves a warning: it is a single-bond code). Nothing for a
// code the bond order does not allow.
std::optional<int> QZMDLMarkFromBondStereoCode(unsigned order, int code);
// The same for the V3000 bond keyword CFG: single 1 Wedge, 2 Wavy, 3 Hash; double 2
// DoubleEither; 0 none.
std::optional<int> QZMDLMarkFromV3000Config(unsigned order, int config);
// The V2000 bond stereo code of a mark on a bond of the order (the inverse of the above;
// 3 for DoubleEither); 0 for a mark the bond cannot carry in the file.
int QZMDLBondStereoCodeFromMark(unsigned order, int mark);

}  // namespace QZChem
