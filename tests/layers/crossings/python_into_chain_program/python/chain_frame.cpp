#include "chain/program/pipeline.h"
#include "chain/rows/row_reader.h"
#include "python/kind_array.h"
