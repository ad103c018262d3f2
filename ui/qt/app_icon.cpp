// The application icon, from the pictures compiled into the program.
#include "ui/qt/app_icon.h"

namespace tavrix::qt {

QIcon LoadAppIcon()
{
    // The pictures the window system asks for. The SVG source is left out on
    // purpose: adding it makes Qt load its SVG and image-format plug-ins at
    // start-up, which costs more than the icon is worth; desktops take the
    // scalable icon from the installed icon theme instead.
    QIcon icon;
    for (const char* file : {":/icons/tavrix-16.png", ":/icons/tavrix-32.png", ":/icons/tavrix-48.png"})
        icon.addFile(QString::fromLatin1(file));
    return icon;
}

}  // namespace tavrix::qt
