#pragma once
// A fresh 2D layout whose drawing shows the stored stereo, for writers that need one.
//
// Loading the library registers this layout with the molecule writers below this folder
// (QZSetLayoutForWriting, chem/formats/mdl_writer.h).

namespace QZChem {

class QZMolBase;

// Lays the molecule out (QZGenerate2DCoords, macrocycles off), repairs the drawing of
// stereocentres and cis/trans bonds that it hides or misstates
// (chem/perceive/stereo_depiction.h), and drops wedge and hash marks, which belong to an
// older drawing. True when the atom and the bond stereo are both drawn right; false as
// well when the layout fails.
bool QZLayout2DWithStereoCheck(QZMolBase& mol);

}  // namespace QZChem
