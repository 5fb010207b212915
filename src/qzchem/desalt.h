#pragma once
// The desalter: stripping counter-ions, salt formers and solvents.

#include "desalt/desalter.h"
