// Looking up the string table made from the resource script.
#include "ui/qt/resource_strings.h"

#include <string_view>

#include "ui/layout/dialog_templates.h"

namespace tavrix::qt {

QString LoadResourceString(int id)
{
    const std::string_view text = ResourceText(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tavrix::qt
