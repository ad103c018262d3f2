#include "chain/rows/row_writer.h"
#include "chain/program/pipeline.h"
