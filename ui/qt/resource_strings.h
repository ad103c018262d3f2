// The resource script's string table as Qt strings.
#pragma once

#include <QString>

namespace tavrix::qt {

// The program's string table, by id (IDS_...). Empty for an unknown id.
QString LoadResourceString(int id);

}  // namespace tavrix::qt
