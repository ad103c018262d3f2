#pragma once
#include "chain/reader/csv_reader.h"
#include "core/input_ranges.h"
#include "ui/form/calculator_form.h"
