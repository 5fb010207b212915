#pragma once
// Hybridisation from the connection graph.
//
// Codes: 0 not determined, 1 sp, 2 sp2, 3 sp3, 4 sp3d, 5 sp3d2. The molecule's
// perceived flag 128 records that every atom has its code.

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// Stores QZAtomHybridizationFromGraph on every atom; perceives aromaticity first (the
// default model) when it is not perceived. Does nothing while flag 128 is set. True.
bool QZAssignHybridization(QZMolBase& mol);

// The code of one atom from its valence, degree (implicit hydrogens counted), charge,
// element and aromatic flag.
unsigned QZAtomHybridizationFromGraph(const QZAtomBase& atom);

// A nitrogen (or other pnictogen) whose lone pair is conjugated: next to a carbocation,
// a C=O, C=N or C=S group, a positively charged aromatic nitrogen, or two unsaturated or
// aromatic neighbours.
bool QZNitrogenIsConjugated(const QZAtomBase& atom);

}  // namespace QZChem
