/*
 * Holds two pattern lists, salts and solvents, as raw string literals behind constant views, so
 * the text lives as long as the program and is ready before dynamic initialisation starts. What
 * stands between the delimiters is data, including the lines that begin with "#", so C++ comments
 * cannot be placed there. The order of the lines carries meaning, because the first covering
 * pattern gives the name. Atom counts keep similar ions apart: the sulfite pattern also matches
 * inside a sulfate, but covers 4 of its 5 heavy atoms and so does not name it.
 */
#include "desalt/bundled_patterns.h"

namespace QZDESALT {

// Kept as plain text in the pattern-file grammar so that the bundled sets load
// through the same parser as user files and can be copied out as a starting file.
constinit const std::string_view SaltPatternText = R"PATTERNS(# Bundled salt patterns: one pattern a line, the SMARTS, blanks, then the name.
# A component is removed when one match covers all of its heavy atoms, so a
# pattern only ever removes components of its own heavy-atom count; the first
# covering pattern in this order names the component.
# No formal charges and no stereo: a pattern matches a counter-ion in every
# protonation state; "~" lets the oxo-anions match any bond drawing.
# Outside their own rings, organic patterns mark every atom other than O and
# the halogens "!R" (not in a ring), so that a chain pattern never covers a
# ring of the same size under a wrong name.

# ----------------------------------------------------------------------
# MONATOMIC ANIONS
# ----------------------------------------------------------------------
[F,Cl,Br,I]                                   Halides

# ----------------------------------------------------------------------
# MONATOMIC CATIONS
# ----------------------------------------------------------------------
[Li,Na,K,Rb,Cs]                               Alkali metals
[Mg,Ca,Sr,Ba]                                 Alkaline earths
[Al]                                          Aluminium
[Cr,Mn,Fe,Co,Ni,Cu,Zn]                        Common transition / post-tx metals
[Ag]                                          Silver
[Au]                                          Gold
[Bi]                                          Bismuth
[Pt]                                          Platinum

# ----------------------------------------------------------------------
# INORGANIC POLYATOMIC
# ----------------------------------------------------------------------
[N](~O)(~O)~O                                 Nitrate / nitric
[N](~O)~O                                     Nitrite / nitrous
[S](~O)(~O)(~O)~O                             Sulfate / bisulfate / sulfuric
[S](~O)(~O)~O                                 Sulfite / bisulfite
[N!R][S](~O)(~O)~O                            Sulfamate (sulfamic acid)
[C](~O)(~O)~O                                 Carbonate / bicarbonate / carbonic
[P](~O)(~O)(~O)~O                             Phosphate (mono/di/tri-protonated)
[P](~O)(~O)~O                                 Phosphite
[Cl](~O)(~O)(~O)~O                            Perchlorate
[Cl](~O)(~O)~O                                Chlorate
SC#N                                          Thiocyanate
[N]=[N]=[N]                                   Azide
[B](F)(F)(F)F                                 Tetrafluoroborate
[P](F)(F)(F)(F)(F)F                           Hexafluorophosphate
[Si](F)(F)(F)(F)(F)F                          Hexafluorosilicate

# ----------------------------------------------------------------------
# SULFONIC ACIDS (organic)
# ----------------------------------------------------------------------
C[S](=O)(=O)O                                 Methanesulfonate (mesylate)
[C!R][C!R][S!R](=O)(=O)O                      Ethanesulfonate (esylate)
O[C!R][C!R][S!R](=O)(=O)O                     Isethionate (2-hydroxyethanesulfonate)
O[S!R](=O)(=O)c1ccccc1                        Benzenesulfonate (besylate)
Cc1ccc(cc1)[S](=O)(=O)O                       p-Toluenesulfonate (tosylate)
O[S!R](=O)(=O)c1ccc2ccccc2c1                  Naphthalene-2-sulfonate (napsylate)
O[S!R](=O)(=O)c1cccc2c1cccc2[S!R](=O)(=O)O    Naphthalene-1,5-disulfonate (napadisylate)
O[S!R](=O)(=O)[C!R][C!R][S!R](=O)(=O)O        1,2-Ethanedisulfonate (edisylate)
[C!R]C1([C!R])C2CCC1([C!R][S!R](=O)(=O)O)C(=O)C2  Camphorsulfonate (camsylate)
O[S!R](=O)(=O)[N!R]C1CCCCC1                   Cyclamate (cyclohexylsulfamate)

# ----------------------------------------------------------------------
# MONOCARBOXYLIC ACIDS (aliphatic)
# ----------------------------------------------------------------------
OC=O                                          Formate
CC(=O)O                                       Acetate
[C!R][C!R][C!R](=O)O                          Propionate
[C!R][C!R][C!R][C!R](=O)O                     Butyrate
[C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R](=O)O  Laurate (C12)
[C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R](=O)O  Palmitate (C16)
[C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R](=O)O  Stearate (C18)
CCCCCCCCC=CCCCCCCCC(=O)O                      Oleate (C18:1)
[C!R]=[C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R][C!R](=O)O  Undecylenate
OC(=O)C(F)(F)F                                Trifluoroacetate (TFA)
O[C!R](=O)[C!R](Cl)(Cl)Cl                     Trichloroacetate
O[C!R](=O)[C!R](Cl)Cl                         Dichloroacetate
[C!R][C!R](O)[C!R](=O)O                       Lactate
O[C!R][C!R](=O)O                              Glycolate
[C!R][C!R](=O)[C!R](=O)O                      Pyruvate
O[C!R][C!R](O)[C!R](O)[C!R](O)[C!R](O)[C!R](=O)O  Gluconate
# Glucuronate is left open to rings: it covers the open chain and the
# pyranose and furanose forms (gluconate, matched too, comes first).
O~CC(O)C(O)C(O)C(O)C(=O)O                     Glucuronate

# ----------------------------------------------------------------------
# DI-/TRI-/HYDROXY-POLY-CARBOXYLIC ACIDS
# ----------------------------------------------------------------------
O[C!R](=O)[C!R](=O)O                          Oxalate
O[C!R](=O)[C!R][C!R](=O)O                     Malonate
O[C!R](=O)[C!R][C!R][C!R](=O)O                Succinate
O[C!R](=O)[C!R][C!R][C!R][C!R](=O)O           Glutarate
O[C!R](=O)[C!R][C!R][C!R][C!R][C!R](=O)O      Adipate
OC(=O)C=CC(=O)O                               Maleate / Fumarate
O[C!R](=O)[C!R][C!R](O)[C!R](=O)O             Malate
O[C!R](=O)[C!R](O)[C!R](O)[C!R](=O)O          Tartrate
OC(=O)CC(O)(CC(=O)O)C(=O)O                    Citrate
O[C!R](=O)[C!R](O)[C!R](O)[C!R](O)[C!R](O)[C!R](=O)O  Mucate / galactarate
O[C!R](=O)[C!R][N!R]([C!R][C!R](=O)O)[C!R][C!R][N!R]([C!R][C!R](=O)O)[C!R][C!R](=O)O  Edetate (EDTA)

# ----------------------------------------------------------------------
# AROMATIC / PHENOLIC ACIDS
# ----------------------------------------------------------------------
O[C!R](=O)c1ccccc1                            Benzoate
O[C!R](=O)c1ccccc1O                           Salicylate
O[C!R](=O)c1cccnc1                            Nicotinate
O[C!R](=O)c1ccncc1                            Isonicotinate
O[C!R](=O)[C!R](O)c1ccccc1                    Mandelate
O[C!R](=O)[C!R]=[C!R]c1ccccc1                 Cinnamate
O[C!R](=O)c1ccc2ccccc2c1O                     Xinafoate (1-hydroxy-2-naphthoate)
O[C!R](=O)c1cc2ccccc2c([C!R]c3c(O)c(cc4ccccc34)[C!R](=O)O)c1O  Pamoate / embonate
O[C!R][C!R](O)C1OC(=O)C(O)=C1O                Ascorbate
OC(=O)c1cc(=O)[nH]c(=O)[nH]1                  Orotate
[N!R][C!R]([C!R][C!R][C!R](=O)O)[C!R](=O)O    Glutamate
[N!R][C!R]([C!R][C!R](=O)O)[C!R](=O)O         Aspartate

# ----------------------------------------------------------------------
# AMINE / CATIONIC BASES
# ----------------------------------------------------------------------
CN                                            Methylamine
[C!R][N!R][C!R]                               Dimethylamine
[C!R][N!R]([C!R])[C!R]                        Trimethylamine
[C!R][C!R][N!R]                               Ethylamine
[C!R][C!R][N!R][C!R][C!R]                     Diethylamine
[C!R][C!R][N!R]([C!R][C!R])[C!R][C!R]         Triethylamine
[C!R][C!R]([C!R])([C!R])[N!R]                 tert-Butylamine (erbumine)
[N!R][C!R][C!R]O                              Ethanolamine
O[C!R][C!R][N!R][C!R][C!R]O                   Diethanolamine
O[C!R][C!R][N!R]([C!R][C!R]O)[C!R][C!R]O      Triethanolamine
[C!R][N!R]([C!R])[C!R][C!R]O                  Deanol (dimethylaminoethanol)
[N](C)(C)(C)CCO                               Choline
[C!R][N!R]([C!R])([C!R])[C!R][C!R](=O)O       Betaine
[N!R][C!R][C!R][N!R]                          Ethylenediamine
C1CNCCN1                                      Piperazine
C1COCCN1                                      Morpholine
[C!R]N1CCOCC1                                 N-Methylmorpholine
C1CCC(CC1)[N!R]C1CCCCC1                       Dicyclohexylamine
CNCC(O)C(O)C(O)C(O)CO                         Meglumine (N-methylglucamine)
[N!R][C!R]([C!R]O)([C!R]O)[C!R]O              Tromethamine (TRIS)
c1ccc(cc1)[C!R][N!R][C!R][C!R]c1ccccc1        Benethamine
c1ccc(cc1)[C!R][N!R][C!R][C!R][N!R][C!R]c1ccccc1  Benzathine
[C!R][C!R][N!R]([C!R][C!R])[C!R][C!R]O[C!R](=O)c1ccc([N!R])cc1  Procaine
[N!R][C!R]([C!R][C!R][C!R][N!R]~[C!R](~[N!R])~[N!R])[C!R](=O)O  Arginine
[N!R][C!R][C!R][C!R][C!R][C!R]([N!R])[C!R](=O)O  Lysine
[N!R][C!R]([C!R]c1cncn1)[C!R](=O)O            Histidine
[N!R]~[C!R](~[N!R])~[N!R]                     Guanidine
c1c[nH]cn1                                    Imidazole
c1ccncc1                                      Pyridine
)PATTERNS";

// Ring marks matter where a chain and a ring have equally many heavy atoms. Ethanol and oxirane
// both have three, and a plain "CCO" would match either, while "[C!R][C!R]O" rejects the ring
// carbons. Methanol can stay "CO", since two atoms form no ring. Letter case separates the
// six-carbon rings: "c1ccccc1" asks for aromatic atoms and "C1CCCCC1" for aliphatic ones. A new
// chain solvent needs the same marks on its atoms other than oxygen and the halogens, and a place
// in the order that suits the patterns it overlaps.
constinit const std::string_view SolventPatternText = R"PATTERNS(# Bundled solvent patterns, loaded after the salt patterns on request: water
# first, the hydrocarbons last. Same conventions as the salt patterns: chain
# atoms other than O and the halogens are marked "!R", so n-Hexane never
# covers cyclohexane, 1-Butanol never THF and n-Heptane never methylcyclohexane.

# ----------------------------------------------------------------------
# SOLVENTS
# ----------------------------------------------------------------------
[O,N]                                         Water / hydroxide / oxide / ammonia (lone O,N)
CO                                            Methanol
[C!R][C!R]O                                   Ethanol
[C!R][C!R][C!R]O                              1-Propanol
[C!R][C!R]([C!R])O                            2-Propanol (IPA)
[C!R][C!R][C!R][C!R]O                         1-Butanol
[C!R][C!R]([C!R])([C!R])O                     tert-Butanol
O[C!R][C!R]O                                  Ethylene glycol
[C!R][C!R](O)[C!R]O                           Propylene glycol
O[C!R][C!R](O)[C!R]O                          Glycerol
[C!R][C!R](=O)[C!R]                           Acetone
[C!R][C!R][C!R](=O)[C!R]                      Methyl ethyl ketone
CC#N                                          Acetonitrile
C[S](C)=O                                     DMSO
[C!R][N!R]([C!R])[C!R]=O                      DMF
[C!R][N!R]([C!R])[C!R]([C!R])=O               DMA (dimethylacetamide)
[C!R]N1CCCC1=O                                NMP
[N!R][C!R]=O                                  Formamide
O=S1(=O)CCCC1                                 Sulfolane
[C!R][C!R]O[C!R](=O)[C!R]                     Ethyl acetate
[C!R]O[C!R](=O)[C!R]                          Methyl acetate
[C!R][C!R]([C!R])O[C!R](=O)[C!R]              Isopropyl acetate
C1CCOC1                                       THF
[C!R]C1CCCO1                                  2-Methyl-THF
C1COCCO1                                      1,4-Dioxane
[C!R][C!R]O[C!R][C!R]                         Diethyl ether
[C!R][C!R]([C!R])O[C!R]([C!R])[C!R]           Diisopropyl ether
[C!R]O[C!R]([C!R])([C!R])[C!R]                MTBE
[C!R]O[C!R][C!R]O[C!R]                        1,2-Dimethoxyethane (glyme)
[C!R]Oc1ccccc1                                Anisole
Cl[C!R]Cl                                     Dichloromethane
Cl[C!R](Cl)Cl                                 Chloroform
Cl[C!R](Cl)(Cl)Cl                             Carbon tetrachloride
Cl[C!R][C!R]Cl                                1,2-Dichloroethane
Clc1ccccc1                                    Chlorobenzene
c1ccccc1                                      Benzene
[C!R]c1ccccc1                                 Toluene
[C!R]c1ccccc1[C!R]                            o-Xylene
[C!R]c1cccc([C!R])c1                          m-Xylene
[C!R]c1ccc([C!R])cc1                          p-Xylene
[C!R][C!R][C!R][C!R][C!R]                     n-Pentane
[C!R][C!R][C!R][C!R][C!R][C!R]                n-Hexane
[C!R][C!R][C!R][C!R][C!R][C!R][C!R]           n-Heptane
C1CCCCC1                                      Cyclohexane
[C!R]C1CCCCC1                                 Methylcyclohexane
)PATTERNS";

}  // namespace QZDESALT
