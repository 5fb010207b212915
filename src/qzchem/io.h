#pragma once
// Molecule files and strings: formats, flavors, the molecule streams and the calls that
// read and write whole molecules through them.

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/mol_string.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
