#pragma once
// Removing cis/trans stereo that a ring already fixes. In rings of up to six atoms a
// double bond can only be cis, so readers drop any configuration written for it
// (seven-membered rings keep theirs).

namespace QZChem {

class QZMolBase;

// Clears the bond stereo (kind 64) of every double bond whose smallest ring has fewer
// than seven atoms. Reads the stored ring flags: rings must have been perceived.
// Answers true.
bool QZClearSmallRingBondStereo(QZMolBase& mol);

}  // namespace QZChem
