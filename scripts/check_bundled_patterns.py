#!/usr/bin/python3
"""Cross-checks the desalter's bundled pattern sets and the salt-form table with RDKit.

Test-only tool: the toolkit never uses it, and RDKit is a peer here, not a dependency.
It reads SaltPatternText and SolventPatternText straight out of
src/desalt/bundled_patterns.cpp, parses them with the pattern-file grammar, and checks:

  * the section banners, the 148 names in order and the fixed SMARTS;
  * that every SMARTS parses in RDKit and uses no construct whose meaning differs
    between RDKit and the toolkit's dialect (ring-bond counts "R<n>"/"x<n>", "h",
    charges, stereo);
  * the chain-atom convention: outside the pattern's own rings every atom of an
    organic pattern other than O and the halogens carries "!R";
  * every row of tests/desalt/data/salt_forms.tsv, desalting each input the way the
    toolkit does (components in order of their first atom, a component removed when
    one unique match covers all of its heavy atoms, the first covering pattern names
    it, solvents after salts, single-component inputs returned unchanged), twice:
    with RDKit's aromaticity and with an emulation of the toolkit's default
    aromaticity model (see toolkit_aromatic_flags);
  * that every pattern is exercised by the table;
  * ring safety by construction: every component the table removes is closed into
    rings in every way one extra bond can do it, and the pattern that removed it must
    not cover any of those same-size ring isomers.

With --scan FILE (a SMILES file) it also lists which molecules of a real data set
each pattern would remove as a whole component, for review by eye.

Exit status 0 when every check passes.
"""

import argparse
import itertools
import re
import sys
from pathlib import Path

from rdkit import Chem, RDLogger

ROOT = Path(__file__).resolve().parent.parent
CPP = ROOT / "src" / "desalt" / "bundled_patterns.cpp"
TABLE = ROOT / "tests" / "desalt" / "data" / "salt_forms.tsv"

SALT_SECTIONS = [
    ("MONATOMIC ANIONS", ["Halides"]),
    ("MONATOMIC CATIONS", [
        "Alkali metals", "Alkaline earths", "Aluminium", "Common transition / post-tx metals",
        "Silver", "Gold", "Bismuth", "Platinum"]),
    ("INORGANIC POLYATOMIC", [
        "Nitrate / nitric", "Nitrite / nitrous", "Sulfate / bisulfate / sulfuric",
        "Sulfite / bisulfite", "Sulfamate (sulfamic acid)", "Carbonate / bicarbonate / carbonic",
        "Phosphate (mono/di/tri-protonated)", "Phosphite", "Perchlorate", "Chlorate",
        "Thiocyanate", "Azide", "Tetrafluoroborate", "Hexafluorophosphate",
        "Hexafluorosilicate"]),
    ("SULFONIC ACIDS (organic)", [
        "Methanesulfonate (mesylate)", "Ethanesulfonate (esylate)",
        "Isethionate (2-hydroxyethanesulfonate)", "Benzenesulfonate (besylate)",
        "p-Toluenesulfonate (tosylate)", "Naphthalene-2-sulfonate (napsylate)",
        "Naphthalene-1,5-disulfonate (napadisylate)", "1,2-Ethanedisulfonate (edisylate)",
        "Camphorsulfonate (camsylate)", "Cyclamate (cyclohexylsulfamate)"]),
    ("MONOCARBOXYLIC ACIDS (aliphatic)", [
        "Formate", "Acetate", "Propionate", "Butyrate", "Laurate (C12)", "Palmitate (C16)",
        "Stearate (C18)", "Oleate (C18:1)", "Undecylenate", "Trifluoroacetate (TFA)",
        "Trichloroacetate", "Dichloroacetate", "Lactate", "Glycolate", "Pyruvate", "Gluconate",
        "Glucuronate"]),
    ("DI-/TRI-/HYDROXY-POLY-CARBOXYLIC ACIDS", [
        "Oxalate", "Malonate", "Succinate", "Glutarate", "Adipate", "Maleate / Fumarate",
        "Malate", "Tartrate", "Citrate", "Mucate / galactarate", "Edetate (EDTA)"]),
    ("AROMATIC / PHENOLIC ACIDS", [
        "Benzoate", "Salicylate", "Nicotinate", "Isonicotinate", "Mandelate", "Cinnamate",
        "Xinafoate (1-hydroxy-2-naphthoate)", "Pamoate / embonate", "Ascorbate", "Orotate",
        "Glutamate", "Aspartate"]),
    ("AMINE / CATIONIC BASES", [
        "Methylamine", "Dimethylamine", "Trimethylamine", "Ethylamine", "Diethylamine",
        "Triethylamine", "tert-Butylamine (erbumine)", "Ethanolamine", "Diethanolamine",
        "Triethanolamine", "Deanol (dimethylaminoethanol)", "Choline", "Betaine",
        "Ethylenediamine", "Piperazine", "Morpholine", "N-Methylmorpholine",
        "Dicyclohexylamine", "Meglumine (N-methylglucamine)", "Tromethamine (TRIS)",
        "Benethamine", "Benzathine", "Procaine", "Arginine", "Lysine", "Histidine",
        "Guanidine", "Imidazole", "Pyridine"]),
]

SOLVENT_NAMES = [
    "Water / hydroxide / oxide / ammonia (lone O,N)", "Methanol", "Ethanol", "1-Propanol",
    "2-Propanol (IPA)", "1-Butanol", "tert-Butanol", "Ethylene glycol", "Propylene glycol",
    "Glycerol", "Acetone", "Methyl ethyl ketone", "Acetonitrile", "DMSO", "DMF",
    "DMA (dimethylacetamide)", "NMP", "Formamide", "Sulfolane", "Ethyl acetate",
    "Methyl acetate", "Isopropyl acetate", "THF", "2-Methyl-THF", "1,4-Dioxane",
    "Diethyl ether", "Diisopropyl ether", "MTBE", "1,2-Dimethoxyethane (glyme)", "Anisole",
    "Dichloromethane", "Chloroform", "Carbon tetrachloride", "1,2-Dichloroethane",
    "Chlorobenzene", "Benzene", "Toluene", "o-Xylene", "m-Xylene", "p-Xylene", "n-Pentane",
    "n-Hexane", "n-Heptane", "Cyclohexane", "Methylcyclohexane",
]

# The SMARTS that the design fixes; the others are ours.
FIXED = {
    "Halides": "[F,Cl,Br,I]",
    "Alkali metals": "[Li,Na,K,Rb,Cs]",
    "Alkaline earths": "[Mg,Ca,Sr,Ba]",
    "Aluminium": "[Al]",
    "Common transition / post-tx metals": "[Cr,Mn,Fe,Co,Ni,Cu,Zn]",
    "Nitrate / nitric": "[N](~O)(~O)~O",
    "Sulfate / bisulfate / sulfuric": "[S](~O)(~O)(~O)~O",
    "Phosphate (mono/di/tri-protonated)": "[P](~O)(~O)(~O)~O",
    "Thiocyanate": "SC#N",
    "Azide": "[N]=[N]=[N]",
    "Hexafluorophosphate": "[P](F)(F)(F)(F)(F)F",
    "Methanesulfonate (mesylate)": "C[S](=O)(=O)O",
    "p-Toluenesulfonate (tosylate)": "Cc1ccc(cc1)[S](=O)(=O)O",
    "Formate": "OC=O",
    "Acetate": "CC(=O)O",
    "Trifluoroacetate (TFA)": "OC(=O)C(F)(F)F",
    "Oleate (C18:1)": "CCCCCCCCC=CCCCCCCCC(=O)O",
    "Maleate / Fumarate": "OC(=O)C=CC(=O)O",
    "Citrate": "OC(=O)CC(O)(CC(=O)O)C(=O)O",
    "Orotate": "OC(=O)c1cc(=O)[nH]c(=O)[nH]1",
    "Choline": "[N](C)(C)(C)CCO",
    "Meglumine (N-methylglucamine)": "CNCC(O)C(O)C(O)C(O)CO",
    "Imidazole": "c1c[nH]cn1",
    "Pyridine": "c1ccncc1",
    "Water / hydroxide / oxide / ammonia (lone O,N)": "[O,N]",
    "Methanol": "CO",
    "DMSO": "C[S](C)=O",
    "Acetonitrile": "CC#N",
    "Sulfolane": "O=S1(=O)CCCC1",
    "Benzene": "c1ccccc1",
    "Cyclohexane": "C1CCCCC1",
}

# Patterns exempt from the chain-atom convention: the fixed ones, the ions of the
# first three sections (a centre with O, F or S around it: a ring would need an O-O,
# F-F or similar bond), and Glucuronate, which is meant to cover its ring forms.
CHAIN_MARK_EXEMPT_SECTIONS = {"MONATOMIC ANIONS", "MONATOMIC CATIONS", "INORGANIC POLYATOMIC"}
RING_FORMS_INTENDED = {"Glucuronate"}

# Table rows that RDKit cannot check as the toolkit would, keyed by SMILES, with why.
# None at present: the bundled SMARTS keep to constructs that both dialects read
# alike, inputs keep their explicit hydrogens, and every row is also desalted under
# the emulated aromaticity model. Add a row here, with its reason, when that stops
# being true (for instance a pattern that needs "R<n>", "x<n>" or "h").
RDKIT_UNCHECKABLE = {
}

# RDKit rejects some valid hypervalent inorganic ions (hexafluorosilicate's Si with
# six bonds); such inputs are parsed without the valence check.
SANITIZE_WITHOUT_PROPERTIES = (Chem.SanitizeFlags.SANITIZE_ALL
                               ^ Chem.SanitizeFlags.SANITIZE_PROPERTIES)


class Pattern:
    def __init__(self, line_no, smarts, name, section):
        self.line_no = line_no
        self.smarts = smarts
        self.name = name
        self.section = section
        self.query = Chem.MolFromSmarts(smarts)


def trim(text):
    return text.strip(" \t\r\n")


def read_bundled_texts(cpp_path):
    source = cpp_path.read_text(encoding="utf-8")
    texts = {}
    for var in ("SaltPatternText", "SolventPatternText"):
        m = re.search(var + r'\s*=\s*R"([^(\s]*)\((.*?)\)\1"', source, re.S)
        if not m:
            raise SystemExit(f"{cpp_path}: no raw string literal for {var}")
        texts[var] = m.group(2)
    return texts["SaltPatternText"], texts["SolventPatternText"]


def parse_pattern_text(text):
    """The pattern-file grammar: returns (patterns as (line, smarts, name), comment lines)."""
    patterns, comments = [], []
    for line_no, raw in enumerate(text.split("\n"), start=1):
        line = trim(raw)
        if not line:
            continue
        if line.startswith("#") or line.startswith("//"):
            comments.append((line_no, line))
            continue
        m = re.match(r"([^ \t\n\v\f\r]+)(.*)$", line, re.S)
        patterns.append((line_no, m.group(1), trim(m.group(2))))
    return patterns, comments


class Report:
    def __init__(self):
        self.failures = 0
        self.notes = []

    def fail(self, message):
        self.failures += 1
        print("FAIL:", message)

    def note(self, message):
        self.notes.append(message)


def load_patterns(report):
    salt_text, solvent_text = read_bundled_texts(CPP)
    salt_lines, salt_comments = parse_pattern_text(salt_text)
    solvent_lines, solvent_comments = parse_pattern_text(solvent_text)

    # Banners: "# <title>" comment lines, in order, each followed by its patterns.
    titles = [title for title, _ in SALT_SECTIONS]
    banner_lines = [(n, c[2:]) for n, c in salt_comments if c[2:] in titles and c[:2] == "# "]
    if [t for _, t in banner_lines] != titles:
        report.fail(f"salt section banners {[t for _, t in banner_lines]} != {titles}")
    patterns = []
    for line_no, smarts, name in salt_lines:
        section = None
        for banner_line, title in banner_lines:
            if banner_line < line_no:
                section = title
        patterns.append(Pattern(line_no, smarts, name, section))
    for title, names in SALT_SECTIONS:
        got = [p.name for p in patterns if p.section == title]
        if got != names:
            report.fail(f"section {title!r}: names {got} != {names}")
    if not any(c == "# SOLVENTS" for _, c in solvent_comments):
        report.fail("solvent text has no '# SOLVENTS' banner")
    solvents = [Pattern(n, s, name, "SOLVENTS") for n, s, name in solvent_lines]
    if [p.name for p in solvents] != SOLVENT_NAMES:
        report.fail(f"solvent names {[p.name for p in solvents]} != {SOLVENT_NAMES}")
    if len(patterns) != 103 or len(solvents) != 45:
        report.fail(f"{len(patterns)} salt and {len(solvents)} solvent patterns, want 103 and 45")

    for p in patterns + solvents:
        if p.query is None:
            report.fail(f"{p.name}: RDKit cannot parse {p.smarts!r}")
        if p.name in FIXED and FIXED[p.name] != p.smarts:
            report.fail(f"{p.name}: SMARTS {p.smarts!r} differs from the fixed {FIXED[p.name]!r}")
        check_dialect(p, report)
    for p in patterns + solvents:
        if p.query is not None:
            check_chain_marks(p, report)
    return patterns, solvents


def check_dialect(p, report):
    """Constructs that mean something else in one of the two dialects, or that the
    sets must not carry (charges, stereo)."""
    forbidden = [
        (r"[+\-]", "charge or explicit single bond"),
        (r"[@/\\]", "stereo mark"),
        (r"R\d|x|r\d", "ring-bond count or ring size"),
        (r"h", "implicit-hydrogen count"),
        (r"\$\(", "recursive SMARTS"),
    ]
    for bracket in re.findall(r"\[([^\]]*)\]", p.smarts):
        for regex, what in forbidden:
            # "h" never starts an element symbol used here; "Th", "Rh" etc. are not used.
            if re.search(regex, bracket):
                report.fail(f"{p.name}: {what} in [{bracket}]")
    outside = re.sub(r"\[[^\]]*\]", "", p.smarts)
    if re.search(r"[@/\\+\-]", outside):
        report.fail(f"{p.name}: stereo, charge or '-' bond outside brackets in {p.smarts!r}")


def query_ring_atoms(query):
    q = Chem.Mol(query)
    q.UpdatePropertyCache(strict=False)
    Chem.FastFindRings(q)
    ri = q.GetRingInfo()
    return {a.GetIdx() for a in q.GetAtoms() if ri.NumAtomRings(a.GetIdx()) > 0}


def query_element(atom_smarts):
    m = re.match(r"\[?([A-Z][a-z]?|[a-z]{1,2})", atom_smarts)
    return m.group(1) if m else ""


def check_chain_marks(p, report):
    if (p.name in FIXED or p.section in CHAIN_MARK_EXEMPT_SECTIONS
            or p.name in RING_FORMS_INTENDED or p.query.GetNumAtoms() < 3):
        return
    ring_atoms = query_ring_atoms(p.query)
    for atom in p.query.GetAtoms():
        if atom.GetIdx() in ring_atoms:
            continue
        text = atom.GetSmarts()
        if query_element(text) in ("O", "F", "Cl", "Br", "I"):
            continue
        if "!R" not in text:
            report.fail(f"{p.name}: chain atom {atom.GetIdx()} {text} lacks '!R'")


# ---------------------------------------------------------------------------------
# The toolkit's default aromaticity model (model 2), emulated on RDKit molecules.
#
# Each ring atom of degree at most 3 gets a class from its element, charge, valence
# and degree, and the class gives the pi electrons it brings (3: cannot be aromatic).
# Atoms that cannot close a ring of eligible atoms are pruned; every ring of 3 to 6
# eligible atoms whose electrons sum to 2 mod 4 is aromatic; larger rings are then
# looked for across bonds not yet aromatic. Approximation: all small rings are
# enumerated (the toolkit starts its small-ring walks from the closure atoms of a
# depth-first search), and larger rings are searched up to 20 atoms.
# ---------------------------------------------------------------------------------

MODEL2_ELECTRONS = [3, 1, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 2, 1, 2, 1,
                    2, 1, 2, 1, 2, 1, 0, 2, 1, 3, 2, 1, 2, 1, 2]


def atom_class(atom):
    if not atom.IsInRing() or atom.GetTotalDegree() > 3:
        return 0
    z, q = atom.GetAtomicNum(), atom.GetFormalCharge()
    valence, degree = atom.GetTotalValence(), atom.GetTotalDegree()
    bonds = list(atom.GetBonds())
    doubles = [b for b in bonds if b.GetBondType() == Chem.BondType.DOUBLE]

    def exocyclic_to_oxygen(double_only):
        for b in bonds:
            if b.IsInRing() or b.GetOtherAtom(atom).GetAtomicNum() != 8:
                continue
            if not double_only or b.GetBondType() == Chem.BondType.DOUBLE:
                return True
        return False

    if z == 6:
        if q == 0 and len(doubles) == 1:
            b = doubles[0]
            if b.IsInRing():
                return 1
            return 2 if b.GetOtherAtom(atom).GetAtomicNum() == 6 else 3
        if q == -1 and valence == 3:
            return {2: 4, 3: 5}.get(degree, 0)
        if q == 1 and valence == 3:
            return {2: 6, 3: 7}.get(degree, 0)
        return 0
    if z in (7, 15):
        base = 0 if z == 7 else 11  # N classes 8..13, P classes 19..24
        if q == 0:
            if valence == 3 and degree == 2:
                return 8 + base
            if valence == 3 and degree == 3:
                return 9 + base
            if valence == 5 and degree == 3 and exocyclic_to_oxygen(False):
                return 10 + base
            return 0
        if q == 1 and degree == 3 and valence == 4:
            return (11 if exocyclic_to_oxygen(True) else 13) + base
        if q == -1 and valence == 2:
            return 12 + base
        return 0
    if z == 8:
        if q == 0 and valence == 2:
            return 14
        if q == 1 and valence == 3 and degree == 2:
            return 15
        return 0
    if z == 16:
        if q == 0 and valence == 2:
            return 16
        if q == 0 and degree == 3 and valence == 4 and exocyclic_to_oxygen(True):
            return 18
        if q == 1 and valence == 3 and degree == 2:
            return 17
        return 0
    if z in (34, 52):
        base = 26 if z == 34 else 28
        if q == 0 and valence == 2:
            return base
        if q == 1 and valence == 3 and degree == 2:
            return base + 1
        return 0
    if z == 33 and q == 0 and valence == 3 and degree == 3:
        return 30
    return 0


def toolkit_aromatic_flags(mol):
    """(aromatic atom indices, aromatic bond indices, Kekule copy of mol)."""
    kek = Chem.Mol(mol)
    Chem.Kekulize(kek, clearAromaticFlags=True)
    n = kek.GetNumAtoms()
    elec = [MODEL2_ELECTRONS[atom_class(a)] for a in kek.GetAtoms()]

    def ring_nbrs(i):
        return [b.GetOtherAtomIdx(i) for b in kek.GetAtomWithIdx(i).GetBonds() if b.IsInRing()]

    for start in range(n):
        i = start
        while elec[i] != 3:
            live = [j for j in ring_nbrs(i) if elec[j] != 3]
            if len(live) >= 2:
                break
            elec[i] = 3
            if len(live) != 1:
                break
            i = live[0]

    arom_atoms, arom_bonds = set(), set()

    def mark(cycle):
        arom_atoms.update(cycle)
        for a, b in zip(cycle, cycle[1:] + cycle[:1]):
            arom_bonds.add(kek.GetBondBetweenAtoms(a, b).GetIdx())

    def cycles_through(start, first, limit, minimum, budget=20000):
        # Simple paths start -> first -> ... -> start of at most `limit` atoms, atoms > minimum.
        stack = [(first, [start, first])]
        while stack and budget > 0:
            budget -= 1
            atom, path = stack.pop()
            for j in ring_nbrs(atom):
                if j == start and len(path) >= 3:
                    yield path
                elif elec[j] != 3 and j not in path and j > minimum and len(path) < limit:
                    stack.append((j, path + [j]))

    for s in range(n):
        if elec[s] == 3:
            continue
        for f in ring_nbrs(s):
            if elec[f] == 3 or f < s:
                continue
            for cycle in cycles_through(s, f, 6, s):
                if sum(elec[k] for k in cycle) % 4 == 2:
                    mark(cycle)
    for bond in kek.GetBonds():
        if not bond.IsInRing() or bond.GetIdx() in arom_bonds:
            continue
        a, b = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
        if elec[a] == 3 or elec[b] == 3:
            continue
        for cycle in cycles_through(a, b, 20, -1):
            if len(cycle) > 6 and sum(elec[k] for k in cycle) % 4 == 2:
                mark(cycle)
                break
    return arom_atoms, arom_bonds, kek


def with_toolkit_aromaticity(mol):
    atoms, bonds, kek = toolkit_aromatic_flags(mol)
    out = Chem.RWMol(kek)
    for a in out.GetAtoms():
        a.SetNumExplicitHs(a.GetTotalNumHs())
        a.SetNoImplicit(True)
        a.SetIsAromatic(a.GetIdx() in atoms)
    for b in out.GetBonds():
        if b.GetIdx() in bonds:
            b.SetBondType(Chem.BondType.AROMATIC)
            b.SetIsAromatic(True)
        else:
            b.SetIsAromatic(False)
    out.UpdatePropertyCache(strict=False)
    Chem.FastFindRings(out)
    return out.GetMol()


# ---------------------------------------------------------------------------------
# Desalting as the toolkit does it.
# ---------------------------------------------------------------------------------

def parse_smiles(smiles):
    """Reads SMILES keeping explicit hydrogen atoms, as the toolkit does."""
    params = Chem.SmilesParserParams()
    params.removeHs = False
    mol = Chem.MolFromSmiles(smiles, params)
    if mol is not None:
        return mol, False
    params.sanitize = False
    mol = Chem.MolFromSmiles(smiles, params)
    if mol is None:
        return None, False
    Chem.SanitizeMol(mol, SANITIZE_WITHOUT_PROPERTIES)
    return mol, True


def components(mol):
    frags = Chem.GetMolFrags(mol, asMols=False, sanitizeFrags=False)
    mols = Chem.GetMolFrags(mol, asMols=True, sanitizeFrags=False)
    order = sorted(range(len(frags)), key=lambda k: min(frags[k]))
    out = []
    for k in order:
        frag = Chem.Mol(mols[k])
        frag.UpdatePropertyCache(strict=False)
        Chem.FastFindRings(frag)
        out.append(frag)
    return out


def heavy_count(mol):
    return sum(1 for a in mol.GetAtoms() if a.GetAtomicNum() > 1)


def covering_pattern(frag, patterns):
    c = heavy_count(frag)
    if c == 0:
        return None
    for p in patterns:
        if p.query.GetNumAtoms() < c:
            continue  # cannot reach every heavy atom; pure speed-up
        for match in frag.GetSubstructMatches(p.query, uniquify=True, maxMatches=1024):
            if sum(1 for i in match if frag.GetAtomWithIdx(i).GetAtomicNum() > 1) == c:
                return p
    return None


def desalt(mol, patterns, aromaticity):
    frags = components(mol)
    if len(frags) <= 1:
        return [], heavy_count(mol)
    removed, kept = [], 0
    for frag in frags:
        target = with_toolkit_aromaticity(frag) if aromaticity == "toolkit" else frag
        p = covering_pattern(target, patterns)
        if p is None:
            kept += heavy_count(frag)
        else:
            removed.append(p.name)
    return removed, kept


# ---------------------------------------------------------------------------------
# Ring safety by construction: one extra bond between two hydrogen-bearing atoms.
# ---------------------------------------------------------------------------------

def ring_closure_isomers(frag):
    """(i, j, isomer) for every bond i-j that one can add between two heavy atoms of
    frag that carry hydrogens, each losing one hydrogen."""
    base = Chem.AddHs(frag)  # heavy atoms keep their indices; hydrogens come after
    heavy = [a.GetIdx() for a in base.GetAtoms() if a.GetAtomicNum() > 1]
    for i, j in itertools.combinations(heavy, 2):
        if base.GetBondBetweenAtoms(i, j) is not None:
            continue
        hi = [n.GetIdx() for n in base.GetAtomWithIdx(i).GetNeighbors() if n.GetAtomicNum() == 1]
        hj = [n.GetIdx() for n in base.GetAtomWithIdx(j).GetNeighbors() if n.GetAtomicNum() == 1]
        if not hi or not hj:
            continue
        rw = Chem.RWMol(base)
        rw.AddBond(i, j, Chem.BondType.SINGLE)
        for h in sorted((hi[0], hj[0]), reverse=True):
            rw.RemoveAtom(h)
        try:
            iso = Chem.RemoveHs(rw.GetMol())
            Chem.SanitizeMol(iso)
        except Exception:
            continue
        yield i, j, iso


def check_ring_closures(pattern, frag, report, seen):
    """A pattern must not cover a ring isomer of what it removes. Closures between two
    atoms of the pattern's own rings (bicyclic isomers of a ring) are outside what the
    chain-atom convention is for, and so are rings closed through an unmarked O or
    halogen of the pattern (epoxides, peroxides, lactone-like rings): those are noted."""
    key = (pattern.name, Chem.MolToSmiles(frag))
    if key in seen:
        return
    seen.add(key)
    match = next(m for m in frag.GetSubstructMatches(pattern.query, uniquify=True)
                 if sum(1 for i in m if frag.GetAtomWithIdx(i).GetAtomicNum() > 1)
                 == heavy_count(frag))
    pattern_atom = {t: q for q, t in enumerate(match)}
    ring_atoms = query_ring_atoms(pattern.query)
    reported = set()
    fixed_hits = []
    for i, j, iso in ring_closure_isomers(frag):
        smiles = Chem.MolToSmiles(iso)
        if smiles in reported:
            continue
        if all(covering_pattern(view, [pattern]) is None
               for view in (iso, with_toolkit_aromaticity(iso))):
            continue
        reported.add(smiles)
        qi, qj = pattern_atom.get(i), pattern_atom.get(j)
        if qi in ring_atoms and qj in ring_atoms:
            continue
        def open_end(q):
            # A pattern ring atom, or a chain O or halogen, which carry no "!R".
            if q is None:
                return False
            text = pattern.query.GetAtomWithIdx(q).GetSmarts()
            return q in ring_atoms or query_element(text) in ("O", "F", "Cl", "Br", "I")
        what = f"{pattern.name} covers {smiles}, a ring isomer of {key[1]}"
        if pattern.name in FIXED:
            fixed_hits.append(smiles)
        elif pattern.name in RING_FORMS_INTENDED:
            pass
        elif open_end(qi) and open_end(qj):
            report.note("ring through an O or halogen: " + what)
        else:
            report.fail(what)
    if fixed_hits:
        report.note(f"fixed SMARTS: {pattern.name} covers {len(fixed_hits)} ring isomers of "
                    f"{key[1]}, e.g. {', '.join(fixed_hits[:3])}")


# ---------------------------------------------------------------------------------
# The table.
# ---------------------------------------------------------------------------------

def read_table(path):
    rows = []
    for line_no, line in enumerate(path.read_text(encoding="utf-8").split("\n"), start=1):
        if not line.strip() or line.startswith("#"):
            continue
        cols = line.split("\t")
        if len(cols) < 4:
            raise SystemExit(f"{path}:{line_no}: expected at least 4 tab-separated columns")
        smiles, sets, removed, kept = cols[:4]
        names = [trim(n) for n in removed.split("|")] if removed.strip() else []
        rows.append((line_no, smiles, sets, names, int(kept)))
    return rows


def check_table(patterns, solvents, report):
    rows = read_table(TABLE)
    used = set()
    seen_closures = set()
    checked = unchecked = 0
    by_name = {p.name: p for p in patterns + solvents}
    for line_no, smiles, sets, names, kept in rows:
        where = f"{TABLE.name}:{line_no}"
        if sets not in ("salts", "salts+solvents"):
            report.fail(f"{where}: set column {sets!r} is neither 'salts' nor 'salts+solvents'")
            continue
        active = patterns + (solvents if sets == "salts+solvents" else [])
        for n in names:
            if n not in {p.name for p in active}:
                report.fail(f"{where}: {n!r} is not a name of the {sets} set")
        used.update(names)
        if "." not in smiles:
            report.fail(f"{where}: rows must have several components")
        if smiles in RDKIT_UNCHECKABLE:
            unchecked += 1
            report.note(f"{where}: not checked by RDKit: {RDKIT_UNCHECKABLE[smiles]}")
            continue
        mol, relaxed = parse_smiles(smiles)
        if mol is None:
            report.fail(f"{where}: RDKit cannot read {smiles}")
            continue
        if relaxed:
            report.note(f"{where}: RDKit read {smiles} only without its valence check")
        checked += 1
        for aromaticity in ("rdkit", "toolkit"):
            got_names, got_kept = desalt(mol, active, aromaticity)
            if (got_names, got_kept) != (names, kept):
                report.fail(f"{where}: {smiles} [{sets}, {aromaticity} aromaticity]: "
                            f"got {got_names} kept {got_kept}, table says {names} kept {kept}")
        # Ring safety of every pattern that removes a component here.
        for frag in components(mol):
            p = covering_pattern(frag, active)
            if p is not None:
                check_ring_closures(p, frag, report, seen_closures)
    missing = [n for n in by_name if n not in used]
    if missing:
        report.fail(f"patterns exercised by no table row: {missing}")
    print(f"{len(rows)} table rows: {checked} checked with RDKit, {unchecked} not checkable")


def scan(path, patterns, solvents, limit):
    """Lists the molecules of a SMILES file that a pattern would remove as a whole."""
    hits = {}
    for line in Path(path).read_text(encoding="utf-8", errors="replace").split("\n"):
        fields = line.split()
        if not fields:
            continue
        mol, _ = parse_smiles(fields[0])
        if mol is None:
            continue
        for frag in components(mol):
            p = covering_pattern(frag, patterns + solvents)
            if p is not None:
                hits.setdefault(p.name, []).append(Chem.MolToSmiles(frag))
    for name, smiles in sorted(hits.items(), key=lambda kv: -len(kv[1])):
        distinct = sorted(set(smiles))
        print(f"{name}: {len(smiles)} components, {len(distinct)} distinct: "
              + " ".join(distinct[:limit]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--scan", metavar="SMILES_FILE",
                        help="also list what each pattern removes in this data set")
    parser.add_argument("--scan-examples", type=int, default=12)
    parser.add_argument("-v", "--verbose", action="store_true", help="print the notes")
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")

    report = Report()
    patterns, solvents = load_patterns(report)
    if all(p.query is not None for p in patterns + solvents):
        check_table(patterns, solvents, report)
        if args.scan:
            scan(args.scan, patterns, solvents, args.scan_examples)
    if args.verbose:
        for n in report.notes:
            print("note:", n)
    elif report.notes:
        print(f"{len(report.notes)} notes (-v prints them)")
    print(f"{report.failures} failed" if report.failures else "all checks passed")
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main())
