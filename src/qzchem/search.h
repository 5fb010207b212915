#pragma once
// Substructure search: SMARTS queries, the matcher and its matches.

#include "chem/model/match.h"
#include "chem/search/prepare_search.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search.h"
