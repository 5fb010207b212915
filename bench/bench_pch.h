#pragma once
// Precompiled for every benchmark: Google Benchmark and the headers most benchmarks
// include. A benchmark still includes what it uses.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/io/mol_istream.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "platform/memory_stream.h"
#include "system/error_handler.h"
