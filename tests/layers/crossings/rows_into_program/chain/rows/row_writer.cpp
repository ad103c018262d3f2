#include "chain/program/pipeline.h"
#include "chain/rows/row_writer.h"
