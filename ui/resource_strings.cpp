#include "ui/resource_strings.h"

#include "ui/form/resource_ids.h"

namespace tavrix {

QString LoadResourceString(int id)
{
    switch (id) {
    case IDS_ABOUTBOX:
        return QStringLiteral("&About Tavrix...");
    default:
        return QString();
    }
}

}  // namespace tavrix
