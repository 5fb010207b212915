#pragma once
// The query expression family: every node class, by kind code.
//
//   1 QZAndExpr(left, right)        2 QZOrExpr(left, right)       3 QZNotExpr(operand)
//   4 QZConstExpr()                 5 QZElementExpr(atomicNum)    6 QZAromElemExpr(aromatic, atomicNum)
//   7 QZAromaticExpr(aromatic)      8 QZMassExpr(isotope)         9 QZHCountExpr(min, max)
//  10 QZMinHCountExpr(min)         11 QZChargeExpr(charge)       12 QZConnectExpr(count)
//  13 QZDegreeExpr(count)          13 QZHvyDegreeExpr(count)     14 QZMinDegreeExpr(min)
//  15 QZImplicitExpr(count)        16 QZRingExpr(inRing)         17 QZSizeExpr(size, smallestRing)
//  18 QZRingBondCountExpr(count)   19 QZValenceExpr(valence)     20 QZHybExpr(hyb)
//  21 recursive SMARTS (QZRecursExprBase)                        22 QZStereoExpr(stereo)
//  23 QZDefaultEdgeExpr()          24 QZBondOrderExpr(order)     25 QZMetalExpr()
//  26 QZHalogenExpr()              27 QZIntTypeExpr(type)        28 QZStringTypeExpr(type)
//  29 QZSymClassExpr(class)        31 QZAllowedElementsExpr(set)
//  40 QZRingElemExpr(atomicNum, inRing)           41 QZAromRingElemExpr(atomicNum, aromatic, inRing)
//  42 QZElemMinHCountExpr(atomicNum, min)         43 QZElemChargeExpr(atomicNum, charge)
//  44 QZElemMinDegreeExpr(atomicNum, min)         45 QZAromElemMinDegreeExpr(atomicNum, aromatic, min)
//  50 QZRingBondOrderExpr(order, inRing)          51 QZAromBondOrderExpr(order, aromatic)
//  52 QZAromOrBondOrderExpr(order, aromatic)      53 QZRingDefaultEdgeExpr(inRing)
//  54 QZAromRingBondOrderExpr(order, aromatic, inRing)
//  55 QZHCountChangeExpr(base, change)  56 QZFormalChargeChangeExpr(change)  57 QZAtomParityChangeExpr(change)

#include "chem/search/expr.h"
#include "chem/search/expr_atom.h"
#include "chem/search/expr_bond.h"
#include "chem/search/expr_fused.h"
#include "chem/search/expr_logic.h"
#include "chem/search/expr_reaction.h"
#include "chem/search/expr_recursive.h"
#include "chem/search/expr_shared.h"
