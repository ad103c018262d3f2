#include "chain/row_reader.h"
#include "chain/pipeline.h"
#include "python/kind_array.h"
