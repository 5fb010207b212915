#pragma once
// Precompiled for every test executable: GoogleTest and the headers most tests include.
// A test still includes what it uses; this only saves parsing them again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_capture.h"
#include "system/tags.h"
