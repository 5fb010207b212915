#pragma once
// Drawings of one ring system alone, for ring systems that the polygon rules (or a
// template with the system's substituents) draw with atoms on top of each other or with
// overlong bonds: bridged and caged systems, chelate rings round a metal, helicenes.
//
// A sketch is a small graph with positions: the ring system's atoms, and for each atom
// that has substituents in the molecule one stub per substituent (at most two), bonded
// to it, so that a drawing leaves the substituents room. Relaxing a sketch moves every
// node toward the distances of a drawing with unit bonds and regular ring angles (stress
// majorization: bonded nodes 1 apart, the two neighbours of a node as far apart as the
// angle of their smallest common ring gives, the ring neighbours of a cis/trans ring
// double bond as far apart as its stereo wants, other pairs by their path length), which
// pulls overlong bonds in and pushes nodes that lie on each other apart. Several starts
// are relaxed: barycentric embeddings inside one of the system's two longest cycles
// (relaxed without adding crossings; the outline turns so that its cis/trans bonds come
// out as stored), a metal of five or more ring bonds in the middle of its neighbours,
// and the drawing given. A move never draws a cis/trans bond the other way. The drawing
// with the fewest faults is kept, and the first one without coincident nodes, bad bonds
// or cis/trans bonds drawn wrong ends the search. The work is
// bounded by the number of nodes, never by time, so a drawing does not depend on the
// machine.

#include <array>
#include <vector>

namespace QZChem {

// A ring double bond b = e whose stored stereo says on which sides of it the ring
// atoms n1 (next to b) and n2 (next to e) lie.
struct QZ2DSketchCisTrans {
  unsigned n1, b, e, n2;
  bool cis;
};

struct QZ2DSketch {
  unsigned atoms = 0;                          // nodes 0 .. atoms - 1 are ring atoms, the rest stubs
  std::vector<std::array<unsigned, 2>> bonds;  // bonds between ring atoms, then one per stub
  std::vector<double> xy;                      // x, y of every node
  std::vector<QZ2DSketchCisTrans> cisTrans;
  unsigned Nodes() const { return static_cast<unsigned>(xy.size() / 2); }
};

// What a drawing gets wrong, measured with its ring bonds scaled to a median length of 1.
struct QZ2DSketchFaults {
  unsigned wrongSides = 0;  // cis/trans bonds drawn the other way (or with a neighbour on the bond's line)
  unsigned coincident = 0;  // pairs of nodes closer than 0.3
  unsigned badBonds = 0;    // ring bonds longer than 2 or shorter than 0.5
  unsigned close = 0;       // pairs of nodes not bonded to each other closer than 0.5
  unsigned crossings = 0;   // pairs of bonds without a shared node that cross
  double spread = 0.0;      // the longest ring bond less the shortest
};

// Faults ranked: cis/trans bonds drawn wrong, coincident pairs, bad bonds, close pairs
// and crossings together, then the spread of bond lengths (differences below 0.05 do
// not count).
bool QZ2DSketchBetter(const QZ2DSketchFaults& a, const QZ2DSketchFaults& b);

QZ2DSketchFaults QZMeasure2DSketch(const QZ2DSketch& sketch);

// Puts every stub of a ring atom one bond away from it, spread over the widest gap
// between the atom's ring bonds, as the layout places substituents.
void QZPlace2DSketchStubs(QZ2DSketch& sketch);

// Scales the drawing so that its median ring bond is 1 and centres it on the origin.
void QZNormalize2DSketch(QZ2DSketch& sketch);

// The most nodes a sketch may have to be improved: the relaxation keeps a matrix of
// every pair of nodes.
inline constexpr unsigned kMax2DSketchNodes = 400;

// Replaces the drawing by the best relaxed drawing, or with keepGiven by the best of
// itself (stubs placed as the layout would) and the relaxed drawings; the result is
// normalised. True when a relaxed drawing was taken.
bool QZImprove2DSketch(QZ2DSketch& sketch, bool keepGiven);

}  // namespace QZChem
