#include "chain/row_writer.h"
#include "chain/pipeline.h"
